/*
 * Places and paints the letters and note names on the piano's keys, and marks the window of keys
 * in use with a band under the keyboard. label_place does the geometry for one key and draw_labels
 * paints from it, while window_band does the same for draw_window_band. Key positions come from
 * key_rect, so labels and band follow the keys at any keyboard size.
 */
#include "ui/view/key_labels.hpp"

#include <algorithm>

#include "game/piano/keyboard.hpp"

namespace velorin::ui::piano_view {

namespace {

// Label sizes as fractions of a white key's width, within reference-pixel
// bounds so that they stay readable on narrow keys and modest on wide ones.
constexpr float letter_of_white = 0.48f;
constexpr float letter_min = 10.0f;
constexpr float letter_max = 15.0f;
constexpr float note_of_white = 0.34f;
constexpr float note_min = 8.0f;
constexpr float note_max = 11.0f;
constexpr float black_letter_of_black = 0.8f;
constexpr float black_letter_min = 8.5f;
constexpr float black_letter_max = 13.0f;
// Punctuation marks (, . ; ' / - [) are small glyphs: they are drawn larger.
constexpr float mark_growth = 1.5f;

constexpr Color white_letter{0.13f, 0.10f, 0.20f, 1.0f};
constexpr Color white_note{0.50f, 0.36f, 0.10f, 1.0f};
constexpr Color note_below_colour{0.91f, 0.77f, 0.45f, 1.0f};
constexpr Color black_letter{0.93f, 0.91f, 1.0f, 1.0f};

constexpr Color outside_shade{0.03f, 0.02f, 0.05f, 0.5f};
constexpr Color band_gold{1.0f, 0.86f, 0.50f, 1.0f};
constexpr float band_gap = 1.0f;  // reference pixels between keys and band
constexpr float band_height = 3.0f;

bool is_mark(std::string_view letter) {
    return letter.size() == 1 &&
           std::string_view(",.;'/-[").find(letter[0]) != std::string_view::npos;
}

}  // namespace

// Draw with this rather than with place.letter_size, or punctuation loses its enlargement.
float letter_size(const LabelPlace& place, std::string_view letter) {
    return is_mark(letter) ? mark_growth * place.letter_size : place.letter_size;
}

LabelPlace label_place(const Rect& keyboard, std::uint32_t key, std::uint32_t key_count,
                       float scale) {
    const Rect rect = key_rect(keyboard, key, key_count);
    // The width comes from the count of white keys, as they alone divide the keyboard's width. The
    // floor of 1 avoids a division by zero when there are none.
    const float white = keyboard.w / static_cast<float>(std::max(whites_below(key_count), 1u));
    const float centre = rect.x + rect.w / 2.0f;
    LabelPlace place;
    // For white keys 24 pixels wide at scale 1 this gives 0.34 * 24 = 8.16, inside the bounds of 8
    // and 11.
    place.note_size = std::clamp(note_of_white * white, note_min * scale, note_max * scale);
    if (is_black(key)) {
        place.letter_size = std::clamp(black_letter_of_black * rect.w, black_letter_min * scale,
                                       black_letter_max * scale);
        // Set near the key's lower end. The note's position stays unset for a black key, and
        // draw_labels relies on black keys showing no note.
        place.letter = {centre, rect.y + rect.h - 0.65f * place.letter_size};
        return place;
    }
    place.letter_size = std::clamp(letter_of_white * white, letter_min * scale, letter_max * scale);
    const float bottom = rect.y + rect.h;
    // Above this height the black keys cover parts of the white ones, so a white key's labels have
    // to fit between here and the bottom.
    const float strip_top = keyboard.y + black_depth * keyboard.h;
    const float note_y = bottom - 0.75f * place.note_size;
    const float letter_y =
        note_y - 0.5f * place.note_size - 0.15f * place.letter_size - 0.5f * place.letter_size;
    // Letter over note, if both fit in the strip. With a letter of 11.52 and a note of 8.16 the
    // letter's top lies about 23.4 pixels above the bottom, so a strip at least that high keeps
    // both on the key.
    if (letter_y - 0.5f * place.letter_size >= strip_top) {
        place.note = {centre, note_y};
        place.letter = {centre, letter_y};
        return place;
    }
    // Otherwise the letter has the strip to itself and the note moves under the keyboard, past the
    // gap and the band, so that window_band's gold does not run through it. The flag also makes
    // draw_labels switch to the colour for notes off the keys.
    place.note_below = true;
    place.note = {centre,
                  bottom + (band_gap + band_height + 1.0f) * scale + 0.6f * place.note_size};
    place.letter = {centre, (strip_top + bottom) / 2.0f};
    return place;
}

Rect window_band(const Rect& keyboard, const KeyWindow& window, std::uint32_t key_count,
                 float scale) {
    // Signed 64-bit values let a window hang over either end without wrapping. A first of -3 with
    // a count of 10 on 88 keys gives keys 0 to 6.
    const std::int64_t first = std::max<std::int64_t>(window.first, 0);
    const std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(window.first) + window.count, key_count) -
        1;
    // The window has no key on the keyboard, or the keyboard has no keys; key_rect must not be
    // asked for such a range.
    if (last < first) return {};
    const Rect low = key_rect(keyboard, static_cast<std::uint32_t>(first), key_count);
    const Rect high = key_rect(keyboard, static_cast<std::uint32_t>(last), key_count);
    const float y = keyboard.y + keyboard.h + band_gap * scale;
    return {low.x, y, high.x + high.w - low.x, band_height * scale};
}

// The shade is half transparent, so the key stays visible beneath it.
void dim_key(Painter& painter, const Rect& rect) {
    painter.fill(Path().rect(rect.x, rect.y, rect.w, rect.h), outside_shade);
}

void draw_window_band(Painter& painter, const Rect& keyboard, const KeyWindow& window,
                      std::uint32_t key_count) {
    const Rect band = window_band(keyboard, window, key_count, painter.scale());
    if (!(band.w > 0.0f)) return;
    painter.fill(Path().rect(band.x, band.y, band.w, band.h), band_gold);
}

void draw_labels(Painter& painter, const Rect& keyboard, const PianoKeysView& keys) {
    const auto count = static_cast<std::uint32_t>(keys.keys.size());
    for (std::uint32_t key = 0; key < count; ++key) {
        const PianoKeyFace& face = keys.keys[key];
        if (face.letter.empty() && face.note.empty()) continue;
        const LabelPlace place = label_place(keyboard, key, count, painter.scale());
        const bool black = is_black(key);
        if (!face.letter.empty()) {
            painter.text(place.letter, letter_size(place, face.letter), Align::centre,
                         black ? black_letter : white_letter, face.letter);
        }
        // Black keys are left out even when they carry a note name, since label_place gives them
        // no position for it.
        if (!face.note.empty() && !black) {
            painter.text(place.note, place.note_size, Align::centre,
                         place.note_below ? note_below_colour : white_note, face.note);
        }
    }
}

}  // namespace velorin::ui::piano_view
