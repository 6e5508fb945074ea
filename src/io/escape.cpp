/*
 * Makes text printable on one line and turns it back. Escaping walks the bytes, copies printable
 * ASCII and whole UTF-8 sequences, and writes the rest as backslash forms; utf8_length decides
 * what counts as a whole sequence. Unescaping undoes these forms in a single pass, so escaping and
 * then unescaping returns the original bytes. The opposite order need not, since unescaping also
 * accepts uppercase hex digits and stray backslashes.
 */
#include "io/escape.hpp"

#include <cstdint>

namespace velorin::io {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
    // The text must not be empty, as its first byte is read without a check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // These limits apply to the second byte only; some lead bytes narrow them below.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first so that a sequence cut short by the end of the text is not read
    // past it. E0 80 80 fails here, as 80 lies below the raised limit A0.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

void append_hex(std::string& out, unsigned char byte) {
    constexpr std::string_view digits = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = utf8_length(text.substr(i));
            // U+0080..U+009F (C2 80..C2 9F) are controls too: some terminals
            // take U+009B as the start of an escape sequence.
            const bool c1 =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            if (length == 0) {
                // Only the one bad byte is consumed, so a good character right after it survives:
                // E2 41 becomes \xe2 followed by A.
                append_hex(out, byte);
                ++i;
            } else if (c1) {
                append_hex(out, byte);
                append_hex(out, static_cast<unsigned char>(text[i + 1]));
                i += 2;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (byte) {
            // Doubled so that a backslash followed by an n in the input is not read back as a line
            // break.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    append_hex(out, byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
        ++i;
    }
    return out;
}

std::string unescape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[i + 1];
        switch (next) {
            case '\\':
                out += '\\';
                ++i;
                continue;
            case 't':
                out += '\t';
                ++i;
                continue;
            case 'n':
                out += '\n';
                ++i;
                continue;
            case 'r':
                out += '\r';
                ++i;
                continue;
            case 'x':
                // Both digits must lie inside the text. \x1b gives 1 * 16 + 11 = 27, while a short
                // form such as \x4 is kept as it stands.
                if (i + 3 < text.size() && hex_value(text[i + 2]) >= 0 &&
                    hex_value(text[i + 3]) >= 0) {
                    out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
                    i += 3;
                    continue;
                }
                break;
            default:
                break;
        }
        // Copies only the backslash; the character after it is handled by the next turn of the
        // loop.
        out += c;
    }
    return out;
}

}  // namespace velorin::io
