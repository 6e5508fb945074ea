/*
 * Folds UTF-8 text into a plain form for searching and compares folded texts in natural order. The
 * folding walks the text one decoded character at a time: ASCII is lowered directly, accented
 * Latin letters go through a table, and the rest is copied byte for byte. The search folds only
 * the text it looks in, so its query must be folded by the caller, and the comparison expects both
 * sides folded already.
 */
#include "game/songs/search_text.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace velorin::songs {
namespace {

// The letters of U+00C0 to U+017F without their accents, in lower case; an
// empty entry keeps the character (× and ÷).
constexpr std::uint32_t table_first = 0xC0;
// Indexed by code minus 0xC0: é is U+00E9, so entry 41, "e". The entries must stay in code order
// with none left out, as a gap would shift every letter after it.
constexpr std::array<std::string_view, 0x180 - 0xC0> latin_bases{
    "a", "a", "a",  "a",  "a", "a", "ae", "c",  "e",  "e", "e", "e", "i",  "i",  "i", "i", "d", "n",
    "o", "o", "o",  "o",  "o", "",  "o",  "u",  "u",  "u", "u", "y", "th", "ss", "a", "a", "a", "a",
    "a", "a", "ae", "c",  "e", "e", "e",  "e",  "i",  "i", "i", "i", "d",  "n",  "o", "o", "o", "o",
    "o", "",  "o",  "u",  "u", "u", "u",  "y",  "th", "y", "a", "a", "a",  "a",  "a", "a", "c", "c",
    "c", "c", "c",  "c",  "c", "c", "d",  "d",  "d",  "d", "e", "e", "e",  "e",  "e", "e", "e", "e",
    "e", "e", "g",  "g",  "g", "g", "g",  "g",  "g",  "g", "h", "h", "h",  "h",  "i", "i", "i", "i",
    "i", "i", "i",  "i",  "i", "i", "ij", "ij", "j",  "j", "k", "k", "k",  "l",  "l", "l", "l", "l",
    "l", "l", "l",  "l",  "l", "n", "n",  "n",  "n",  "n", "n", "n", "n",  "n",  "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r",  "r",  "r",  "r", "s", "s", "s",  "s",  "s", "s", "s", "s",
    "t", "t", "t",  "t",  "t", "t", "u",  "u",  "u",  "u", "u", "u", "u",  "u",  "u", "u", "u", "u",
    "w", "w", "y",  "y",  "y", "z", "z",  "z",  "z",  "z", "z", "s",
};

struct Decoded {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// The character at the start of `text`; nothing for a byte that starts no
// well-formed character.
std::optional<Decoded> decode(std::string_view text) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
    // the tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs at least one byte; the loop in folded calls this only while text is left.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    std::uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A continuation byte (10xxxxxx) or a byte from 0xF8 up cannot start a character.
        return std::nullopt;
    }
    // A character cut off at the end of the text; this also keeps the loop below inside the view.
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        // Each further byte adds six bits: for é, 0xC3 leaves 3 and 0xA9 leaves 0x29, so 3 * 64 +
        // 0x29 gives 0xE9.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return Decoded{code, length};
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = decode(text);
        if (!c) {
            // Only one byte is dropped, so a good character right after a bad byte is still read.
            text.remove_prefix(1);
            continue;
        }
        if (c->code < 0x80) {
            const char ascii = static_cast<char>(c->code);
            out += ascii >= 'A' && ascii <= 'Z' ? static_cast<char>(ascii - 'A' + 'a') : ascii;
        } else if (c->code >= table_first && c->code < table_first + latin_bases.size() &&
                   !latin_bases[c->code - table_first].empty()) {
            out += latin_bases[c->code - table_first];
        } else {
            out += text.substr(0, c->length);
        }
        text.remove_prefix(c->length);
    }
    return out;
}

bool matches(std::string_view text, std::string_view folded_query) {
    if (folded_query.empty()) return true;
    return folded(text).find(folded_query) != std::string::npos;
}

int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Leading zeros do not count; a longer run of digits is larger.
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && is_digit(a[ei])) ++ei;
            while (ej < b.size() && is_digit(b[ej])) ++ej;
            // With the zeros gone, the number with more digits is larger: in "2" against "10" the
            // run of 1 digit loses to the run of 2. Nothing is converted to an integer, so long
            // runs cannot overflow.
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            // Runs of equal length order the same as text and as numbers. "07" and "7" both come
            // down to "7" and tie here.
            if (const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j)); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Compared unsigned, so the bytes of non-ASCII characters go after all ASCII.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out with everything before it equal: the shorter goes first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace velorin::songs
