#pragma once
// Reading a character's small text files (character.cfg, layout.cfg).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "character/character_error.hpp"

namespace velorin::character_files {

// A character or layout file is a few hundred bytes; anything this large is
// not one.
inline constexpr std::size_t max_bytes = 1 << 20;

// The whole file as UTF-8 text, or the reason it cannot be read (the system's
// words, "larger than its limit of 1 MiB" or "not valid UTF-8 text").
[[nodiscard]] std::expected<std::string, CharacterError> read_text(
    const std::filesystem::path& path);

// True when `read_text` failed because the file is over `max_bytes`: such a
// file is there and wrong, not missing.
bool too_large(const std::filesystem::path& path);

// A key's error led by the line of `text` that gives the key, when one does.
CharacterError at_line(std::string_view text, std::string_view key, const CharacterError& error);

}  // namespace velorin::character_files
