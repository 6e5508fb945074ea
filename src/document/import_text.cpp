/*
 * Trims and splits UTF-8 text at white space without decoding it: space_at recognises a blank by
 * its bytes and gives its length, and both trim and words are built on it. The results are views
 * into the caller's text, which must outlive them.
 */
#include "document/import_text.hpp"

namespace velorin::import_text {

std::size_t space_at(std::string_view text) {
    if (text.empty()) return 0;
    // char may be signed, and then bytes from 0x80 up would be negative and never match.
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0d)) return 1;
    if (b0 == 0xc2 && text.size() >= 2) {
        const auto b1 = static_cast<unsigned char>(text[1]);
        return (b1 == 0x85 || b1 == 0xa0) ? 2 : 0;  // U+0085, U+00A0
    }
    if (text.size() < 3) return 0;
    const auto b1 = static_cast<unsigned char>(text[1]);
    const auto b2 = static_cast<unsigned char>(text[2]);
    if (b0 == 0xe1 && b1 == 0x9a && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xe2 && b1 == 0x80) {
        // U+2000..U+200A, U+2028, U+2029, U+202F
        if ((b2 >= 0x80 && b2 <= 0x8a) || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf) return 3;
    }
    if (b0 == 0xe2 && b1 == 0x81 && b2 == 0x9f) return 3;  // U+205F
    if (b0 == 0xe3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
    return 0;
}

namespace {

// Length of the white-space character that ends `text`, or 0.
std::size_t space_before_end(std::string_view text) {
    // Tries suffixes of 1, 2 and 3 bytes. The length must equal n, so that " x", which only starts
    // with a blank, is not taken for trailing space.
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        if (space_at(text.substr(text.size() - n)) == n) return n;
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (std::size_t n = space_at(text)) text.remove_prefix(n);
    while (std::size_t n = space_before_end(text)) text.remove_suffix(n);
    return text;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::size_t n = space_at(text.substr(i))) {
            i += n;
            continue;
        }
        // In " a  bc" the first word spans 1 to 2 and the second 4 to 6. Stepping by bytes cannot
        // split a valid UTF-8 character, since its continuation bytes never start a blank.
        std::size_t j = i;
        while (j < text.size() && space_at(text.substr(j)) == 0) ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace velorin::import_text
