/*
 * Shortens a title to a given width and closes the quotes that the cut left open. Cuts are tried
 * from the right, first at spaces and then character by character inside the first word. Each
 * candidate is trimmed, given its mark and closing quotes, and only then measured, so those
 * additions count towards the width.
 */
#include "ui/screens/songs_title.hpp"

#include <array>
#include <utility>
#include <vector>

namespace velorin::ui {
namespace {

struct QuotePair {
    std::string_view open;
    std::string_view close;
};

// The straight double quote opens and closes alike.
constexpr std::array<QuotePair, 4> quote_pairs{
    {{"\"", "\""}, {"\u201C", "\u201D"}, {"\u2018", "\u2019"}, {"\u00AB", "\u00BB"}}};

bool continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Spaces, opening quotes and the punctuation that leads into what was cut.
bool dangles(std::string_view tail) {
    // The straight double quote is not listed, since it may be a closing one that belongs to the
    // kept text.
    for (std::string_view mark :
         {" ", ",", ";", ":", "-", "\u2013", "\u2014", "(", "\u201C", "\u2018", "\u00AB"})
        if (tail == mark) return true;
    return false;
}

// The text without trailing characters that only lead on to what was cut.
std::string_view trimmed_end(std::string_view text) {
    // One character goes per pass, with all its UTF-8 bytes: "Song - (" loses the bracket, a
    // space, the dash and a space, leaving "Song". Text made only of such marks ends up empty,
    // which callers must check.
    for (;;) {
        std::size_t last = text.size();
        while (last > 0 && continues(text[last - 1])) --last;
        if (last == 0) return text;
        --last;
        if (!dangles(text.substr(last))) return text;
        text = text.substr(0, last);
    }
}

}  // namespace

std::string closing_quotes(std::string_view text) {
    // Used as a stack of the quotes still open, innermost last; the pointers refer to the constant
    // table above.
    std::vector<const QuotePair*> open;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && continues(text[i + length])) ++length;
        const std::string_view c = text.substr(i, length);
        i += length;
        // Closing is tested before opening because the straight quote is both: tested the other
        // way round, a finished "a" would count as two open quotes. Only the innermost quote can
        // close, and an apostrophe with nothing open is ignored.
        if (!open.empty() && c == open.back()->close) {
            open.pop_back();
            continue;
        }
        for (const QuotePair& pair : quote_pairs) {
            if (c == pair.open) {
                open.push_back(&pair);
                break;
            }
        }
    }
    std::string closing;
    for (auto it = open.rbegin(); it != open.rend(); ++it) closing += (*it)->close;
    return closing;
}

CutTitle cut_title(Painter& painter, float size, std::string_view title, float room) {
    if (painter.text_width(size, 0.0f, title) <= room) return {std::string(title), false};
    const auto ended = [](std::string_view kept) {
        return std::string(kept) + std::string(title_cut_mark) + closing_quotes(kept);
    };
    const auto fits = [&](const std::string& text) {
        return painter.text_width(size, 0.0f, text) <= room;
    };
    // Whole words first, the longest start that fits.
    for (std::size_t space = title.rfind(' '); space != std::string_view::npos && space > 0;
         space = title.rfind(' ', space - 1)) {
        const std::string_view kept = trimmed_end(title.substr(0, space));
        // Nothing but leading-on marks came before this space, so an earlier one is tried rather
        // than showing a bare mark here.
        if (kept.empty()) continue;
        if (std::string text = ended(kept); fits(text)) return {std::move(text), true};
    }
    // Not even the first word: cut inside it, at a character boundary.
    std::string_view first = title.substr(0, title.find(' '));
    while (!first.empty()) {
        // The last character goes before anything is measured, since the whole first word has
        // already failed to fit. Each pass removes at least one character, so the loop ends.
        std::size_t last = first.size() - 1;
        while (last > 0 && continues(first[last])) --last;
        first = trimmed_end(first.substr(0, last));
        if (first.empty()) break;
        if (std::string text = ended(first); fits(text)) return {std::move(text), true};
    }
    // Given without measuring, so the text is not empty even when the room is narrower than the
    // mark.
    return {std::string(title_cut_mark), true};
}

}  // namespace velorin::ui
