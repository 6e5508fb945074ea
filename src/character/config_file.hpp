#pragma once
// Reading a character's small text files (character.cfg, layout.cfg).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "character/character_error.hpp"

namespace velorin::character_files {

// A character or layout file is a few hundred bytes; anything this large is
// not one.
inline constexpr std::size_t max_bytes = 1 << 20;

// The whole file as UTF-8 text, or the reason it cannot be read (the system's
// words, "file is too large" or "not valid UTF-8 text").
[[nodiscard]] std::expected<std::string, CharacterError> read_text(
    const std::filesystem::path& path);

}  // namespace velorin::character_files
