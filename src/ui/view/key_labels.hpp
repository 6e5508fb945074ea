#pragma once
// The labels on the on-screen piano's keys (the computer key that plays each
// one, the note names) and the band that shows which keys the computer
// keyboard reaches.
#include <cstdint>
#include <string_view>

#include "game/view/piano_keys.hpp"
#include "ui/painter.hpp"
#include "ui/view/piano_view.hpp"

namespace velorin::ui::piano_view {

// Where the labels of one key sit and how large they are, in window pixels.
// On a white key the letter sits above the note name in the part below the
// black keys; when the two do not fit there (a keyboard of narrow keys), the
// note name moves just below the keyboard. A black key's letter sits near its
// front edge.
struct LabelPlace {
    Point letter;
    float letter_size = 0;
    Point note;
    float note_size = 0;
    bool note_below = false;  // under the keyboard rather than on the key
};
LabelPlace label_place(const Rect& keyboard, std::uint32_t key, std::uint32_t key_count,
                       float scale);
// The size `letter` is drawn at there: a punctuation mark larger than a letter.
float letter_size(const LabelPlace& place, std::string_view letter);

// The band under the keyboard spanning the keys of `window` that lie on it.
Rect window_band(const Rect& keyboard, const KeyWindow& window, std::uint32_t key_count,
                 float scale);

// Darkens a key outside the window, drawn right after the key itself.
void dim_key(Painter& painter, const Rect& rect);
void draw_window_band(Painter& painter, const Rect& keyboard, const KeyWindow& window,
                      std::uint32_t key_count);
void draw_labels(Painter& painter, const Rect& keyboard, const PianoKeysView& keys);

}  // namespace velorin::ui::piano_view
