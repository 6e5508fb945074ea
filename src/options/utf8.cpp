/*
 * Encodes code points as UTF-8 and reads text that may be malformed. The strict check is
 * sequence_length(): first_length(), first() and is_valid() rest on it, and decode() relies on its
 * result. A broken start counts as one byte, so a caller stepping by first_length() moves forward
 * on non-empty text.
 */
#include "options/utf8.hpp"

namespace velorin::cli::utf8 {

std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {
// Length of a well-formed sequence at the start, or 0 when it is broken.
std::size_t sequence_length(std::string_view t) {
    if (t.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
    } else
        return 0;
    if (t.size() < n) return 0;
    // The mask keeps the lead byte's payload: for n = 3 it is 0x0F, so E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    char32_t cp = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
    // two-byte minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Needs a nonzero n from sequence_length() for the same text; it checks no bytes itself.
char32_t decode(std::string_view t, std::size_t n) {
    auto c = static_cast<unsigned char>(t[0]);
    if (n == 1) return c;
    char32_t cp = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(t[i]) & 0x3F);
    return cp;
}
}  // namespace

std::size_t first_length(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t n = sequence_length(text);
    return n == 0 ? 1 : n;
}

char32_t first(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t n = sequence_length(text);
    if (n == 0) return static_cast<unsigned char>(text[0]);
    return decode(text, n);
}

// Does not validate, so a stray continuation byte adds nothing here although first_length() steps
// over it as one.
std::size_t count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool is_valid(std::string_view text) {
    while (!text.empty()) {
        std::size_t n = sequence_length(text);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace velorin::cli::utf8
