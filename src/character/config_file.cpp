#include "character/config_file.hpp"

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

}  // namespace velorin::character_files
