/*
 * Draws a piano run over the track: the key columns, the falling notes, the keyboard hanging from
 * the strike line and the judgement popup. TrackGeometry turns fall fractions into screen heights
 * and gives the track's left and right edge at a height, while key_span gives a key's left and
 * right as fractions of the keyboard's width, so a note's column and its key line up. The columns
 * go down first, through draw_columns; draw_over_columns then paints notes, keyboard and popup in
 * that order, each over the one before. Nothing is kept between calls.
 */
#include "ui/view/piano_view.hpp"

#include <algorithm>
#include <cstddef>

#include "game/piano/keyboard.hpp"
#include "ui/text/grade_look.hpp"
#include "ui/view/key_labels.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui::piano_view {

namespace {

// The track is faint at the far line and much denser at the strike line, so the background shows
// through where notes appear.
constexpr Color track_far{0.05f, 0.04f, 0.12f, 0.25f};
constexpr Color track_near{0.08f, 0.06f, 0.16f, 0.72f};
constexpr Color octave_line{0.91f, 0.77f, 0.45f, 0.55f};
constexpr Color key_line{0.85f, 0.82f, 1.0f, 0.1f};
constexpr std::uint32_t whites_per_octave = 7;

// A tap is drawn this much of the fall long; a note is drawn up to 1.3.
constexpr float tap_length = 0.035f;
constexpr float max_fall = 1.3f;
constexpr float missed_opacity = 0.3f;
constexpr float column_margin = 0.12f;  // of the key's width, on each side

constexpr Color white_tint{0.62f, 0.86f, 1.0f, 1.0f};
constexpr Color black_tint{0.71f, 0.60f, 1.0f, 1.0f};
constexpr Color tap_back{0.97f, 0.95f, 0.90f, 1.0f};
constexpr Color held_gold{1.0f, 0.93f, 0.72f, 1.0f};

constexpr Color case_fill{0.03f, 0.02f, 0.05f, 0.9f};
constexpr Color top_line{0.91f, 0.77f, 0.45f, 0.9f};

// Key colours, top then bottom.
struct KeyColours {
    // Both are read by draw_key as the ends of one gradient down the key's full height.
    Color top;
    Color bottom;
};
constexpr KeyColours white_idle{{0.97f, 0.95f, 0.90f, 1.0f}, {0.82f, 0.80f, 0.76f, 1.0f}};
constexpr KeyColours white_pressed{{1.0f, 0.93f, 0.72f, 1.0f}, {0.91f, 0.77f, 0.45f, 1.0f}};
constexpr KeyColours black_idle{{0.18f, 0.16f, 0.22f, 1.0f}, {0.04f, 0.03f, 0.06f, 1.0f}};
constexpr KeyColours black_pressed{{0.91f, 0.77f, 0.45f, 1.0f}, {0.40f, 0.28f, 0.10f, 1.0f}};
// The keys' outline: the case colour, so neighbouring keys read apart.
constexpr Color key_outline{0.03f, 0.02f, 0.05f, 0.9f};
constexpr float key_outline_width = 1.0f;

constexpr float popup_size = 34.0f;
constexpr float popup_swell = 0.25f;
constexpr float popup_swell_seconds = 0.12f;
constexpr float popup_spacing = 2.0f;

Path line(Point a, Point b) {
    return Path().move_to(a).line_to(b);
}

void columns(Painter& painter, const TrackGeometry& track, std::uint32_t keys) {
    const float s = painter.scale();
    const Quad body = track.track_quad();
    painter.fill(polygon(body), LinearGradient{.from = {body[0].x, track.far_y()},
                                               .to = {body[0].x, track.strike_y()},
                                               .start = track_far,
                                               .end = track_near});
    // The track has a different span at its two ends, so a column line joins the same fraction of
    // both spans instead of running straight down.
    const Span far = track.span_at(track.far_y());
    const Span near = track.strike_span();
    const std::uint32_t whites = whites_below(keys);
    for (std::uint32_t n = 0; n <= whites; ++n) {
        const float fraction = static_cast<float>(n) / static_cast<float>(whites);
        const bool octave = n % whites_per_octave == 0 || n == whites;
        painter.stroke(
            line({far.at(fraction), track.far_y()}, {near.at(fraction), track.strike_y()}),
            octave ? octave_line : key_line, (octave ? 1.6f : 1.0f) * s);
    }
}

// Draws the notes from the latest start to the earliest, so a note that is due sooner lies over
// later ones. The binary search needs the judge's notes in order of start time.
void draw_notes(Painter& painter, const TrackGeometry& track, const PianoPlay& piano,
                float song_time, float approach) {
    const float s = painter.scale();
    const PianoJudge& judge = piano.judge();
    const auto& notes = judge.notes();
    // Nothing starting later than one approach from now has appeared yet.
    const auto last = std::partition_point(notes.begin(), notes.end(), [&](const PianoNote& n) {
        return n.start <= song_time + approach;
    });
    // The walk goes back to the first note and has no early end: a start long past does not mean a
    // hold has finished, as its tail may still be on the track.
    for (auto it = last; it != notes.begin();) {
        --it;
        const std::size_t index = static_cast<std::size_t>(it - notes.begin());
        const NoteState state = judge.state(index);
        float opacity = 1.0f;
        // A note that was hit disappears once it is done; a missed one goes on falling, faintly,
        // until its tail passes max_fall.
        if (state == NoteState::Done) {
            if (judge.grade(index) != Grade::Miss) continue;
            opacity = missed_opacity;
        }
        // Fractions are 0 at the far line and 1 at the strike line. With approach 2 and song time
        // 10, a note starting at 11 has its head at 0.5; as a tap its tail is at 0.465, as a hold
        // ending at 11.5 it is at 0.25.
        float head = 1.0f - (it->start - song_time) / approach;
        const float tail = it->hold ? 1.0f - (it->end - song_time) / approach : head - tap_length;
        // Written as a negation so that a NaN fraction is skipped as well.
        if (!((head >= 0.0f || tail >= 0.0f) && tail <= max_fall)) continue;
        const bool holding = state == NoteState::Holding;
        // While a hold is being played its front stays at the strike line and only the tail moves,
        // so the bar shortens as time runs out.
        if (holding) head = std::min(head, 1.0f);

        const Quad quad = note_quad(track, it->key, tail, head, piano.keys());
        const Color tint = is_black(it->key) ? black_tint : white_tint;
        const Path shape = polygon(quad);
        // Holds are translucent, denser towards the front, and take the gold front while held.
        // Taps are filled at full opacity unless missed.
        const Color back = it->hold ? with_alpha(tint, std::min(0.35f * opacity, 1.0f))
                                    : with_alpha(tap_back, opacity);
        const Color front =
            it->hold ? with_alpha(holding ? held_gold : tint, std::min(0.8f * opacity, 1.0f))
                     : with_alpha(tint, opacity);
        // Corner 0 is back-left and corner 3 front-left, so the gradient runs along the note's
        // left edge from back to front.
        painter.fill(shape,
                     LinearGradient{.from = quad[0], .to = quad[3], .start = back, .end = front});
        painter.stroke(shape, with_alpha(tint, std::min(0.9f * opacity, 1.0f)), 1.2f * s);
    }
}

void draw_popup(Painter& painter, const Frame& frame, const Layout& layout,
                const PianoPlay& piano) {
    const auto& last = piano.last_judgement();
    if (!last) return;
    const float age = piano.judgement_age();
    // Fades linearly over 0.7 seconds: at age 0.35 the alpha is 0.5, and from 0.7 on nothing is
    // drawn.
    const float alpha = std::clamp(1.0f - age / 0.7f, 0.0f, 1.0f);
    if (!(alpha > 0.0f)) return;
    const float s = painter.scale();
    // The word starts at 34 * 1.25 = 42.5 reference pixels, is 38.25 at 0.06 seconds and settles
    // at 34 from 0.12 seconds.
    const float swell = 1.0f - std::min(age / popup_swell_seconds, 1.0f);
    painter.text_spaced(popup_point(frame, layout), popup_size * s * (1.0f + popup_swell * swell),
                        popup_spacing * s, Align::centre,
                        with_alpha(grade_colour(last->grade), alpha), grade_word(last->grade));
}

}  // namespace

Rect keyboard_rect(const Frame& frame, const Layout& layout) {
    const TrackGeometry track(frame, layout);
    const Span near = track.strike_span();
    const float w = near.width();
    // The height comes from the fixed white_count, not from the run's own number of keys, so a
    // wider keyboard gets narrower keys without changing height.
    return {near.left, track.strike_y(), w, keyboard_depth * w / static_cast<float>(white_count)};
}

Point popup_point(const Frame& frame, const Layout& layout) {
    const Rect board = keyboard_rect(frame, layout);
    return {board.x + board.w / 2.0f, board.y + board.h + popup_below_keyboard * frame.scale};
}

Rect key_rect(const Rect& keyboard, std::uint32_t key, std::uint32_t keys) {
    // The span is in fractions of the keyboard's width: on a board 1000 wide, a span from 0.10 to
    // 0.15 gives a key 100 from the left edge and 50 wide. The key count must match the one used
    // for the notes, or the columns and keys drift apart.
    const KeySpan span = key_span(key, black_width, keys);
    const float h = is_black(key) ? black_depth * keyboard.h : keyboard.h;
    return {keyboard.x + span.left * keyboard.w, keyboard.y, (span.right - span.left) * keyboard.w,
            h};
}

Quad note_quad(const TrackGeometry& track, std::uint32_t key, float tail, float head,
               std::uint32_t keys) {
    const KeySpan span = key_span(key, black_width, keys);
    // The margin follows the key's own width: a key 0.05 wide loses 0.006 on each side, which
    // leaves 76 % of it for the note.
    const float margin = column_margin * (span.right - span.left);
    const float l = span.left + margin;
    const float r = span.right - margin;
    const float back = track.fall_y(tail);
    const float front = track.fall_y(head);
    // Back and front lie at different heights, where the track has different spans, so the same
    // two fractions are placed separately on each and the note takes the track's perspective.
    const Span at_back = track.span_at(back);
    const Span at_front = track.span_at(front);
    return {Point{at_back.at(l), back}, Point{at_back.at(r), back}, Point{at_front.at(r), front},
            Point{at_front.at(l), front}};
}

void draw_key(Painter& painter, const Rect& rect, std::uint32_t key, bool pressed) {
    const bool down = pressed && key < max_piano_keys;
    // Black keys when pressed turn gold at the top, white ones gold at the bottom, so both kinds
    // stay distinct while down.
    const KeyColours colours =
        is_black(key) ? (down ? black_pressed : black_idle) : (down ? white_pressed : white_idle);
    const Path shape = Path().rect(rect.x, rect.y, rect.w, rect.h);
    painter.fill(shape, LinearGradient{.from = {rect.x, rect.y},
                                       .to = {rect.x, rect.y + rect.h},
                                       .start = colours.top,
                                       .end = colours.bottom});
    painter.stroke(shape, key_outline, key_outline_width * painter.scale());
}

void draw_columns(Painter& painter, const TrackGeometry& track, std::uint32_t keys) {
    columns(painter, track, keys);
}

void draw_keyboard(Painter& painter, const Rect& board, const PianoKeysView& keys) {
    const float s = painter.scale();
    const auto count = static_cast<std::uint32_t>(keys.keys.size());
    // The case reaches past the keys by 4 pixels at the left, right and bottom and 3 at the top,
    // before scaling.
    painter.fill(
        Path().rect(board.x - 4.0f * s, board.y - 3.0f * s, board.w + 8.0f * s, board.h + 7.0f * s),
        case_fill);
    // White keys first, then black: black keys overlap their white neighbours and would be covered
    // if keys were drawn in index order.
    for (const bool black : {false, true}) {
        for (std::uint32_t key = 0; key < count; ++key) {
            if (is_black(key) != black) continue;
            const Rect rect = key_rect(board, key, count);
            draw_key(painter, rect, key, keys.keys[key].down);
            // Dimming belongs to the same pass as the key. Done after both passes, the shade on a
            // white key would also fall on the black keys lying over it.
            if (keys.window && !keys.window->contains(key)) dim_key(painter, rect);
        }
    }
    if (keys.window) draw_window_band(painter, board, *keys.window, count);
    draw_labels(painter, board, keys);
    // Drawn last, so it covers the seam between case and keys: centred 1.5 above the board and 2.5
    // thick, it spans from 2.75 to 0.25 above the keys before scaling.
    const float y = board.y - 1.5f * s;
    painter.stroke(line({board.x - 4.0f * s, y}, {board.x + board.w + 4.0f * s, y}), top_line,
                   2.5f * s);
}

void draw_over_columns(Painter& painter, const Frame& frame, const Layout& layout,
                       const PianoPlay& piano, const PianoKeysView& keys, float song_time,
                       float approach) {
    const TrackGeometry track(frame, layout);
    draw_notes(painter, track, piano, song_time, approach);
    // Without a key view, one is built from the run itself with the labels off, so the keyboard
    // still has its keys.
    if (keys.keys.empty()) {
        draw_keyboard(painter, keyboard_rect(frame, layout),
                      piano_keys_view(piano, KeyLabels::off));
    } else {
        draw_keyboard(painter, keyboard_rect(frame, layout), keys);
    }
    draw_popup(painter, frame, layout, piano);
}

}  // namespace velorin::ui::piano_view
