#pragma once
// Small text helpers shared by the document and configuration readers:
// splitting into lines, Unicode white space, trimming and key/value splitting.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorin {

using Lines = std::vector<std::string>;

// UTF-8 byte order mark, which some editors put at the start of a file.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Splits at every line feed, dropping a carriage return directly before it.
// A last line without a line feed counts; an empty text has no lines, and a
// text ending in a line feed has no empty line after it. A byte order mark
// at the very start (as some editors save UTF-8) is not part of the first
// line, so a first header stays a header.
std::vector<std::string_view> split_lines(std::string_view text);

// True for a code point with the Unicode White_Space property.
bool is_unicode_space(char32_t code_point);

// Length in bytes of the white space character starting at `text[0]`, or 0
// when `text` does not start with one (also for malformed UTF-8).
std::size_t leading_space_length(std::string_view text);
// Length in bytes of the white space character ending the text, or 0.
std::size_t trailing_space_length(std::string_view text);

std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);

// A line is blank when nothing but Unicode white space is left after trimming.
bool is_blank(std::string_view line);

// Splits a trimmed line at its first white space: the key and the rest with
// leading white space removed (empty when there is no white space).
std::pair<std::string_view, std::string_view> split_key_value(std::string_view line);

// The words of a text separated by runs of Unicode white space.
std::vector<std::string_view> split_words(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

}  // namespace velorin
