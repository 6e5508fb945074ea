#pragma once
// Small UTF-8 helpers for the option engine.
#include <cstddef>
#include <string>
#include <string_view>

namespace velorin::cli::utf8 {

std::string encode(char32_t code_point);
// Length in bytes of the character that starts the text (1 for a stray or
// broken byte, 0 for an empty text).
std::size_t first_length(std::string_view text);
// The first character; a broken byte reads as itself.
char32_t first(std::string_view text);
// Characters, counting every byte that does not continue a character.
std::size_t count(std::string_view text);
bool is_valid(std::string_view text);

}  // namespace velorin::cli::utf8
