#include "ui/text/text_fit.hpp"

#include <glib.h>

#include <algorithm>
#include <vector>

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
    // The longest start of the text, cut at a character boundary, that fits
    // with the mark; found by halving, as the width grows with the length.
    std::vector<std::size_t> cuts;  // byte lengths of the candidate starts
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!continues(text[i])) cuts.push_back(i);
    auto candidate = [&](std::size_t cut) {
        std::string_view kept = text.substr(0, cut);
        while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
        return kept;
    };
    auto fits = [&](std::string_view kept) {
        return painter.text_width(fitted.size, fitted.spacing,
                                  std::string(kept) + std::string(cut_mark)) <= room;
    };
    std::size_t low = 0, high = cuts.size();  // cuts[0, low) fit; cuts[high, end) do not
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (fits(candidate(cuts[mid])))
            low = mid + 1;
        else
            high = mid;
    }
    const std::string_view kept = low == 0 ? std::string_view{} : candidate(cuts[low - 1]);
    fitted.text = std::string(at_word_end(kept)) + std::string(cut_mark);
    return fitted;
}

std::string upper(std::string_view text) {
    // GLib knows every script's cases ("Zoë" gives "ZOË", "ß" gives "SS");
    // text that is not UTF-8 is left as it is.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    gchar* raised = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    if (!raised) return std::string(text);
    std::string out(raised);
    g_free(raised);
    return out;
}

}  // namespace velorin::ui
