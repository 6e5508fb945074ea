/*
 * Finds option tables stored inside a program file. Options::from_executable opens the file,
 * begin_offsets collects the position of every start marker, and options_after tries the text
 * behind each one in file order until one reads as a declaration. Both helpers share one stream
 * and each sets its own position, so neither relies on where the other stopped.
 */
#include "options/embedded.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "options/declaration.hpp"
#include "options/options.hpp"
#include "options/utf8.hpp"

namespace velorin::cli::embedded {

[[nodiscard]] std::expected<std::vector<std::uint64_t>, EmbeddedTableError> begin_offsets(
    std::istream& file) {
    // Reading to the end leaves the stream in a failed state, which has to be cleared before
    // seeking.
    file.clear();
    file.seekg(0);
    if (!file) return std::unexpected(EmbeddedTableError{"cannot seek to the start of the file"});

    std::vector<std::uint64_t> offsets;
    std::string block(block_size, '\0');
    std::string window;              // the kept tail of the previous block, then the new block
    std::uint64_t window_start = 0;  // file offset of window[0]
    // One byte less than the marker, here 23 of 24. A marker split between two blocks is completed
    // by the next one, while a whole marker never fits in the kept tail and so is not found twice.
    const std::size_t keep = begin_marker.size() - 1;

    while (true) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (file.bad()) return std::unexpected(EmbeddedTableError{"cannot read the file"});
        auto got = static_cast<std::size_t>(file.gcount());
        if (got == 0) break;
        window.append(block.data(), got);
        for (std::size_t at = window.find(begin_marker); at != std::string::npos;
             at = window.find(begin_marker, at + 1))
            offsets.push_back(window_start + at);
        if (window.size() > keep) {
            // Moves the offset by exactly the bytes about to be erased, so window_start + at stays
            // a position in the file.
            window_start += window.size() - keep;
            window.erase(0, window.size() - keep);
        }
        if (got < block.size()) break;
    }
    return offsets;
}

[[nodiscard]] std::expected<std::optional<Options>, EmbeddedTableError> options_after(
    std::istream& file, std::uint64_t offset) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset + begin_marker.size()));
    if (!file)
        return std::unexpected(EmbeddedTableError{
            fmt::format("cannot seek to offset {}", offset + begin_marker.size())});

    // Room for the longest accepted text plus the end marker: 262144 + 22 = 262166 bytes. A short
    // read near the end of the file is normal, and the buffer is cut to what arrived.
    std::string data(declaration::max_bytes + end_marker.size(), '\0');
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (file.bad()) return std::unexpected(EmbeddedTableError{"cannot read the file"});
    data.resize(static_cast<std::size_t>(file.gcount()));

    std::size_t end = data.find(end_marker);
    // An empty optional, unlike an error, lets from_executable go on to the next marker.
    if (end == std::string::npos) return std::optional<Options>();
    std::string_view text(data.data(), end);
    if (!utf8::is_valid(text)) return std::optional<Options>();
    auto options = declaration::read(text);
    if (!options) return std::optional<Options>();
    return std::optional<Options>(std::move(*options));
}

}  // namespace velorin::cli::embedded

namespace velorin::cli {

std::expected<std::optional<Options>, EmbeddedTableError> Options::from_executable(
    const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(EmbeddedTableError{
            fmt::format("cannot open {}: {}", path.string(), std::strerror(errno))});
    auto offsets = embedded::begin_offsets(file);
    if (!offsets)
        return std::unexpected(
            EmbeddedTableError{fmt::format("{}: {}", path.string(), offsets.error().display())});
    for (std::uint64_t offset : *offsets) {
        auto found = embedded::options_after(file, offset);
        if (!found)
            return std::unexpected(
                EmbeddedTableError{fmt::format("{}: {}", path.string(), found.error().display())});
        if (*found) return found;
    }
    return std::optional<Options>();
}

}  // namespace velorin::cli
