#pragma once
// Word splitting for import lines: white space is ASCII blanks plus the
// Unicode space characters (UTF-8 encoded).
#include <string_view>
#include <vector>

namespace velorin::import_text {

// Length of the white-space character at the start of `text`, or 0.
std::size_t space_at(std::string_view text);

std::string_view trim(std::string_view text);

std::vector<std::string_view> words(std::string_view text);

}  // namespace velorin::import_text
