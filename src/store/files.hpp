#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store_error.hpp"

// The thin file layer the game uses for every file it touches. Failures are
// one-line texts naming the path and the reason.
namespace velorin::files {

using Bytes = std::vector<std::uint8_t>;

// The most `read` takes: as much as the largest file the game reads whole (a
// recording); a larger file is refused before a byte of it is read.
inline constexpr std::size_t max_read_bytes = std::size_t{1} << 30;

// All bytes of a plain file of at most `max_read_bytes`; a folder, FIFO or
// device is refused without waiting on it.
[[nodiscard]] std::expected<Bytes, StoreError> read(const std::filesystem::path& path);

// The file's text; fails when the bytes are not valid UTF-8.
[[nodiscard]] std::expected<std::string, StoreError> read_to_string(
    const std::filesystem::path& path);

// Atomic replace, the one way the program writes a file: creates missing
// parent folders, writes "{path}.tmp" (a stray one is removed first, never
// written through), flushes it to disk, renames it over the path and flushes
// the folder entry. A crash at any point leaves either the old file or the
// new one, never a torn file. A path naming a folder, FIFO, device or socket
// is refused and left untouched.
[[nodiscard]] std::expected<void, StoreError> write(const std::filesystem::path& path,
                                                    std::string_view bytes);
std::expected<void, StoreError> write(const std::filesystem::path& path, const Bytes& bytes);

// The one rule of every output's final name (saved files, screenshots, clips,
// captures, renders): a regular file or a link there is replaced by a rename,
// a new name is made; a folder, FIFO, device or socket there is refused and
// never opened. Gives why `path` is refused ("Is a directory", "a FIFO, not
// a regular file", "a device, ...", "a socket, ..."), or nothing when it may
// be written.
std::optional<std::string> refused_output(const std::filesystem::path& path);

// Reads every byte of `from`, then writes them to `to` atomically.
[[nodiscard]] std::expected<void, StoreError> copy(const std::filesystem::path& from,
                                                   const std::filesystem::path& to);

// Removes one file (not a folder).
[[nodiscard]] std::expected<void, StoreError> remove_file(const std::filesystem::path& path);

// Removes a folder with everything below it; a missing folder is no failure.
// Symbolic links inside are removed, never followed.
[[nodiscard]] std::expected<void, StoreError> remove_dir_all(const std::filesystem::path& path);

// The entries of a folder sorted by name, or nothing when it cannot be read.
std::vector<std::filesystem::path> list(const std::filesystem::path& dir);

bool is_dir(const std::filesystem::path& path);
bool is_file(const std::filesystem::path& path);

// Strict UTF-8 check: no overlong forms, surrogates or code points above U+10FFFF.
bool is_utf8(std::string_view bytes);

}  // namespace velorin::files
