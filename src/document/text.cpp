/*
 * Cuts UTF-8 text into lines, words and trimmed pieces without copying: the results are views into
 * the caller's text, which must outlive them. `decode` does the reading of UTF-8; the two
 * space-length functions ask it for the character at either end, trimming repeats them until they
 * return 0, and key and word splitting build on that. Malformed bytes therefore count as ordinary
 * text, not as white space.
 */
#include "document/text.hpp"

#include <cstdint>

namespace velorin {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            // A carriage return ending this last piece stays, since one is dropped only before a
            // line feed.
            lines.push_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, feed - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = feed + 1;
    }
    return lines;
}

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

// Decodes one well-formed UTF-8 sequence at the start of `text`; returns its
// length, or 0 when the bytes there are not a valid sequence.
std::size_t decode(std::string_view text, char32_t& out) {
    if (text.empty()) return 0;
    // `char` may be signed; without the cast a byte such as 0xE3 could be negative and pass the
    // ASCII test below.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E3 80 80 starts as 3, becomes 0xC0, then 0x3000,
        // the ideographic space.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the last code point. C0 A0, for example,
    // gives 0x20, below the minimum 0x80, so it does not pass for a space.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    out = value;
    return length;
}

}  // namespace

std::size_t leading_space_length(std::string_view text) {
    char32_t c = 0;
    const std::size_t length = decode(text, c);
    return length != 0 && is_unicode_space(c) ? length : 0;
}

std::size_t trailing_space_length(std::string_view text) {
    // White space characters are at most three bytes long in UTF-8.
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        char32_t c = 0;
        // A tail that starts inside a character begins with a continuation byte, which `decode`
        // refuses, so the loop widens it: for C2 A0, the tail A0 fails and C2 A0 gives 2. The
        // length must cover the whole tail, or a space followed by a stray byte would count as
        // trailing.
        if (decode(tail, c) == length) return is_unicode_space(c) ? length : 0;
    }
    return 0;
}

std::string_view trim_start(std::string_view text) {
    while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

bool is_blank(std::string_view line) {
    return trim_start(line).empty();
}

std::pair<std::string_view, std::string_view> split_key_value(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (const std::size_t n = leading_space_length(line.substr(i))) {
            return {line.substr(0, i), trim_start(line.substr(i + n))};
        }
        // Stepping by single bytes is enough, because no valid sequence starts at a continuation
        // byte and so no space is found inside another character.
        ++i;
    }
    return {line, {}};
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    text = trim_start(text);
    while (!text.empty()) {
        // `text` never starts with white space here, so each word is non-empty and the loop
        // advances: "a  b " gives "a" with rest "b ", then "b" with an empty rest.
        const auto [word, rest] = split_key_value(text);
        words.push_back(word);
        text = rest;
    }
    return words;
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t c = 0;
        const std::size_t length = decode(bytes, c);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace velorin
