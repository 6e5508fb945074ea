/*
 * Finds an unused file name by trying a time-stamped one and then numbered variants, against both
 * the disk and the caller's claimed list. The name is not reserved: no file is created, so the
 * caller must claim it until the file is written.
 */
#include "capture/live/free_path.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace velorin::capture {

namespace fs = std::filesystem;

std::uint64_t stamp_now() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // A negative count would become a huge number if converted to unsigned.
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

namespace {

// Something under the path, even a broken link, takes the name.
bool taken(const fs::path& path, std::span<const fs::path> claimed) {
    if (std::find(claimed.begin(), claimed.end(), path) != claimed.end()) return true;
    std::error_code error;
    // Links are not followed, and a status that cannot be read also counts as taken, because only
    // a definite "not found" frees the name.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

}  // namespace

[[nodiscard]] std::expected<fs::path, CaptureError> free_path(const fs::path& folder,
                                                              std::string_view name,
                                                              std::uint64_t stamp,
                                                              std::string_view extension,
                                                              std::span<const fs::path> claimed) {
    std::error_code error;
    fs::create_directories(folder, error);
    // The error code is tested, not the return value, which is false for a folder that already
    // exists.
    if (error) {
        return std::unexpected(
            CaptureError{fmt::format("creating {} failed: {}", folder.string(), error.message())});
    }
    fs::path candidate = folder / fmt::format("{}-{}.{}", name, stamp, extension);
    if (!taken(candidate, claimed)) return candidate;
    // If game-5.png is taken, game-5-1.png is tried next, then game-5-2.png.
    for (std::uint32_t n = 1; n < max_name_number; ++n) {
        candidate = folder / fmt::format("{}-{}-{}.{}", name, stamp, n, extension);
        if (!taken(candidate, claimed)) return candidate;
    }
    return std::unexpected(CaptureError{"no free file name"});
}

}  // namespace velorin::capture
