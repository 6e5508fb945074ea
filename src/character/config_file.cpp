/*
 * Reads small text files whole under a size limit, tells an oversized file from other read
 * failures, and adds line numbers to key errors.
 */
#include "character/config_file.hpp"

#include <sys/stat.h>

#include "document/config_values.hpp"
#include "document/text.hpp"
#include "io/read_file.hpp"

namespace velorin::character_files {

[[nodiscard]] std::expected<std::string, CharacterError> read_text(
    const std::filesystem::path& path) {
    auto bytes = io::read_file<std::string>(path, max_bytes);
    if (!bytes) return std::unexpected(CharacterError{bytes.error().reason()});
    if (!is_valid_utf8(*bytes)) return std::unexpected(CharacterError{"not valid UTF-8 text"});
    return std::move(*bytes);
}

// Asks the file system again, independently of read_text. A file of exactly 1048576 bytes is not
// too large; a failed stat or anything but a regular file gives false.
bool too_large(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uintmax_t>(info.st_size) > max_bytes;
}

CharacterError at_line(std::string_view text, std::string_view key, const CharacterError& error) {
    if (const auto line = line_of_key(text, key))
        return CharacterError{"line " + std::to_string(*line) + ": " + error.display()};
    return error;
}

}  // namespace velorin::character_files
