#pragma once
// The keyboard view of a piano run: the track split into key columns, the
// falling piano notes (taps and holds), the keyboard on the strike line (30
// keys, up to 88 for a MIDI keyboard, always as high as the 30-key one) and
// the judgement popup.
#include <cstdint>

#include "character/layout.hpp"
#include "game/piano/piano_play.hpp"
#include "game/view/piano_keys.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui::piano_view {

// A black key is this wide, as a fraction of a white key, and reaches this
// far down the keyboard.
inline constexpr float black_width = 0.62f;
inline constexpr float black_depth = 0.62f;
// The keyboard is this many white-key widths high.
inline constexpr float keyboard_depth = 2.7f;

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const Rect&) const = default;
};

// The keyboard on screen: across the track at the strike line, hanging below it.
Rect keyboard_rect(const Frame& frame, const Layout& layout);
// The judgement popup's centre: below the keyboard, clear of the falling
// notes; `popup_below_keyboard` reference pixels under its bottom edge.
inline constexpr float popup_below_keyboard = 30.0f;
Point popup_point(const Frame& frame, const Layout& layout);
// One key of a keyboard of `keys` keys.
Rect key_rect(const Rect& keyboard, std::uint32_t key, std::uint32_t keys = piano_keys);

// The falling note of `key` between linear fall fractions tail (its back) and
// head (its front), on screen: back-left, back-right, front-right, front-left.
// Its column is the key's, less 12 % of the key's width on each side.
Quad note_quad(const TrackGeometry& track, std::uint32_t key, float tail, float head,
               std::uint32_t keys = piano_keys);

// The piano view at song time `song_time` in two halves: the track's body with
// the key column lines, which do not change during a run, and everything over
// them (notes, keyboard, popup); `approach` is the seconds a note takes from
// the far line to the strike line. The keys show as `keys` has them (plain
// keys when it has none).
void draw_columns(Painter& painter, const TrackGeometry& track, std::uint32_t keys = piano_keys);
void draw_over_columns(Painter& painter, const Frame& frame, const Layout& layout,
                       const PianoPlay& piano, const PianoKeysView& keys, float song_time,
                       float approach);

// The keyboard in its case: one key per entry of `keys`, with its labels and
// the computer keyboard's window.
void draw_keyboard(Painter& painter, const Rect& keyboard, const PianoKeysView& keys);

// One key: a vertical gradient chosen by colour and state, then its outline.
// A key above the widest keyboard's last one is always drawn idle.
void draw_key(Painter& painter, const Rect& rect, std::uint32_t key, bool pressed);

}  // namespace velorin::ui::piano_view
