#include "ui/screens/text_fit.hpp"

#include <algorithm>

namespace velorin::ui {

namespace {

// A UTF-8 continuation byte: never the first byte of a character.
bool continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A cut reads better after a whole word, unless that drops much of the text.
constexpr double word_cut_keeps = 0.6;

std::string_view at_word_end(std::string_view kept) {
    const std::size_t space = kept.rfind(' ');
    if (space == std::string_view::npos || space < kept.size() * word_cut_keeps) return kept;
    std::string_view word_end = kept.substr(0, space);
    while (!word_end.empty() && word_end.back() == ' ') word_end.remove_suffix(1);
    return word_end;
}

}  // namespace

FittedText fit_text(Painter& painter, float size, float spacing, std::string_view text,
                    float room) {
    const float width = painter.text_width(size, spacing, text);
    if (width <= room || width <= 0.0f) return {std::string(text), size, spacing};
    const float factor = std::max(room / width, min_fit_fraction);
    FittedText fitted{std::string(text), size * factor, spacing * factor};
    if (room / width >= min_fit_fraction) return fitted;
    // Drop characters from the end until the rest and the mark fit.
    std::string_view kept = text;
    while (!kept.empty()) {
        std::size_t end = kept.size() - 1;
        while (end > 0 && continues(kept[end])) --end;
        kept = kept.substr(0, end);
        while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
        std::string candidate = std::string(kept) + std::string(cut_mark);
        if (painter.text_width(fitted.size, fitted.spacing, candidate) <= room) {
            fitted.text = std::string(at_word_end(kept)) + std::string(cut_mark);
            return fitted;
        }
    }
    fitted.text = std::string(cut_mark);
    return fitted;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace velorin::ui
