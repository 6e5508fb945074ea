#pragma once
// Names for new screenshots and clips that never replace an existing file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "capture/capture_error.hpp"

namespace velorin::capture {

// Numbered names stop here: "no free file name".
inline constexpr std::uint32_t max_name_number = 4'294'967'295u;

// Milliseconds since 1970-01-01 00:00 UTC, 0 for a clock set earlier.
std::uint64_t stamp_now();

// Creates `folder` (with its parents), then gives "{name}-{stamp}.{extension}"
// in it, or "{name}-{stamp}-{n}.{extension}" with the first n from 1 on under
// which nothing exists. Fails with "creating {folder} failed: {system error}"
// or "no free file name". Names in `claimed` count as taken: files handed
// out to work that has not written them yet.
[[nodiscard]] std::expected<std::filesystem::path, CaptureError> free_path(
    const std::filesystem::path& folder, std::string_view name, std::uint64_t stamp,
    std::string_view extension, std::span<const std::filesystem::path> claimed = {});

}  // namespace velorin::capture
