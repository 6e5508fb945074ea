/*
 * Composes the play picture back to front: background and track, then either the piano view or the
 * lanes with their glows, lines, notes, strike line, sparks, flashes, letters and popup, and the
 * heads-up display at the end. draw_play picks the branch by whether the session has a piano run.
 * With a PlayLayers it lays stored pictures, without one it paints the same shapes directly; the
 * paint and shape helpers here serve both ways so that the two agree. Positions come from
 * TrackGeometry, and fall fractions run from 0 at the far line to 1 at the strike line.
 */
#include "ui/view/play_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "ui/decorations.hpp"
#include "ui/text/grade_look.hpp"
#include "ui/text/text_fit.hpp"
#include "ui/view/count_in.hpp"
#include "ui/view/hit_timing.hpp"
#include "ui/view/note_strips.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/play_layers.hpp"
#include "ui/view/track_body.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

namespace {

// A note fades in over the first 12 % of its fall; a missed note keeps
// falling past the strike line at 35 % until it leaves the drawn range.
constexpr float note_fade_in = 0.12f;
// Sets how faint a missed note is; note_fade multiplies it with the fade-in.
constexpr float missed_opacity = 0.35f;
constexpr float max_fall = 1.3f;
constexpr float note_outline = 1.4f;
constexpr float note_outline_alpha = 0.85f;
// Opacity is rounded to 32nds, which bounds the spark fills at 32 a frame however many sparks
// there are.
constexpr int spark_opacity_steps = 32;

constexpr Color track_far{0.04f, 0.04f, 0.14f, 0.15f};
constexpr Color track_near{0.06f, 0.04f, 0.18f, 0.72f};
constexpr Color divider{0.85f, 0.82f, 1.0f, 0.28f};
// The least glow of a lane whose key is down; a stronger flash overrides it.
constexpr float held_glow = 0.55f;
constexpr float edge_width = 2.5f;
constexpr float divider_width = 1.2f;

constexpr float strike_overhang = 0.01f;  // of the track width, on each side
constexpr float strike_rest_alpha = 0.65f;

constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color held_letter{1.0f, 0.93f, 0.72f, 1.0f};
constexpr Color idle_letter{0.97f, 0.95f, 0.90f, 0.8f};
constexpr float letter_size = 20.0f;
constexpr float lane_key_room = 0.9f;  // of the lane's width at the strike line

// With the swell the word starts at 38 * 1.35 = 51.3 reference pixels, is 44.65 at 0.06 seconds
// and 38 from 0.12 seconds on.
constexpr float popup_size = 38.0f;
constexpr float popup_swell = 0.35f;  // extra size right after the judgement
constexpr float popup_swell_seconds = 0.12f;
constexpr float popup_spacing = 2.0f;

Path line(Point a, Point b) {
    return Path().move_to(a).line_to(b);
}

// Both ends share x, so the colour depends on height alone and the value of x makes no difference
// to the look.
LinearGradient vertical(float x, float y0, float y1, Color start, Color end) {
    return {.from = {x, y0}, .to = {x, y1}, .start = start, .end = end};
}

// The notes of a lanes run, last to first so that earlier notes lie on top.
void draw_notes(Painter& painter, const TrackGeometry& track, const Theme& theme, const Play& play,
                float song_time, float approach, NoteStrips& strips) {
    const float s = painter.scale();
    // Both searches below need the notes in order of time. With approach 2 and song time 10 they
    // keep the notes from 9.4 to 12.
    const auto& notes = play.notes();
    const auto& grades = play.grades();
    // Only notes with 0 <= f <= 1.3 are drawn: times in
    // [song_time - 0.3 approach, song_time + approach].
    const auto first = std::partition_point(notes.begin(), notes.end(), [&](const ChartNote& n) {
        return n.time < song_time - (max_fall - 1.0f) * approach;
    });
    const auto last = std::partition_point(
        first, notes.end(), [&](const ChartNote& n) { return n.time <= song_time + approach; });
    for (auto it = last; it != first;) {
        --it;
        // Counted from the start of all notes, not from `first`, because grades runs parallel to
        // the full list.
        const std::size_t index = static_cast<std::size_t>(it - notes.begin());
        // A note due at 11 with song time 10 and approach 2 is at 0.5, halfway down.
        const float f = 1.0f - (it->time - song_time) / approach;
        const auto shown = note_fade(f, grades[index]);
        if (!shown) continue;
        const float fade = *shown;
        const float z = std::min(fade, 1.0f);
        const Quad quad = track.note_quad(static_cast<int>(it->lane), f);
        // Only a note at full opacity can take a ready strip; one fading in or missed has z below
        // 1 and gets the gradient itself.
        strips.fill(painter, quad, theme.note_glow, theme.note_fill, z);
        painter.stroke(polygon(quad),
                       with_alpha(theme.note_glow, std::min(fade * note_outline_alpha, 1.0f)),
                       note_outline * s);
    }
}

// Sparks of nearly the same opacity share one fill: a fill costs far more
// than the few pixels of a spark, and a burst holds dozens of them.
void draw_sparks(Painter& painter, const TrackGeometry& track, const Theme& theme,
                 const Effects& effects) {
    const float s = painter.scale();
    std::array<Path, spark_opacity_steps + 1> by_opacity;
    for (const Spark& spark : effects.sparks) {
        // The share of life left: a spark aged 0.25 of a life of 1 has t = 0.75, goes to step 24
        // and is filled at alpha 24/32. An age past its life clamps to 0.
        const float t = std::clamp(1.0f - spark.age / spark.life, 0.0f, 1.0f);
        const auto step = static_cast<std::size_t>(std::lround(t * spark_opacity_steps));
        // Step 0 would be invisible, so its path stays empty and the loop below starts at 1.
        if (step == 0) continue;
        by_opacity[step].circle(spark_centre(track, spark), spark_radius(spark, s));
    }
    for (std::size_t step = 1; step < by_opacity.size(); ++step) {
        if (by_opacity[step].empty()) continue;
        painter.fill(by_opacity[step],
                     with_alpha(theme.spark, static_cast<float>(step) / spark_opacity_steps));
    }
}

void draw_lane_flashes(Painter& painter, const TrackGeometry& track, const Effects& effects,
                       const PlayLayers* layers) {
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const float u = effects.lane_flash[lane];
        // Lanes at rest are skipped, and so is a NaN.
        if (!(u > 0.0f)) continue;
        const Path shape = flash_shape(track, lane, u);
        // Shape and strength are the same either way; the stored picture is at full strength and
        // is weakened when laid, while the direct paint gets the strength in its colours.
        if (layers) {
            layers->draw_flash(painter, lane, shape, flash_strength(u));
        } else {
            painter.fill(shape, flash_paint(track, lane, flash_strength(u)));
        }
    }
}

// The lanes' keys, a long name ("Left Shift") made to fit its lane.
void draw_lane_letters(Painter& painter, const TrackGeometry& track, const Effects& effects,
                       const std::array<std::string, 4>& keys) {
    const float s = painter.scale();
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const Color colour = effects.held[lane] ? held_letter : idle_letter;
        // Both sides views: a conditional of a letter and a string would make a
        // temporary string for the view to outlive.
        const std::string_view key = keys[lane].empty() ? std::string_view(lane_letters[lane])
                                                        : std::string_view(keys[lane]);
        // size() counts bytes. Names of one or two bytes are taken to fit and skip the measuring;
        // an empty entry has already been replaced by the lane's default letter.
        if (key.size() <= 2) {
            painter.text(lane_letter_point(track, lane), letter_size * s, Align::centre, colour,
                         key);
            continue;
        }
        // A longer name may take 90 % of the lane's width at the strike line, so names in
        // neighbouring lanes keep a gap: a lane 100 pixels wide gives 90.
        const FittedText text =
            fit_text(painter, letter_size * s, 0.0f, key, track.lane_width() * lane_key_room);
        painter.text_spaced(lane_letter_point(track, lane), text.size, text.spacing, Align::centre,
                            colour, text.text);
    }
}

void draw_popup(Painter& painter, const TrackGeometry& track, const Effects& effects) {
    if (!effects.judgment) return;
    const float s = painter.scale();
    // Falls from 1 to 0 over the swell time and stays at 0 after it, so the word only shrinks to
    // its normal size.
    const float swell = std::max(1.0f - effects.judgment_age / popup_swell_seconds, 0.0f);
    painter.text_spaced(popup_point(track, s), popup_size * s * (1.0f + popup_swell * swell),
                        popup_spacing * s, Align::centre,
                        with_alpha(grade_colour(*effects.judgment), effects.judgment_alpha()),
                        grade_word(*effects.judgment));
}

// The character's fixed half goes down first, from its picture if there is one, then the changing
// values over it. The count-in comes last so that nothing here covers it.
void draw_hud_with(Painter& painter, const Frame& frame, const CharacterArt& art,
                   const PlayView& view, const PlayLayers* layers) {
    if (layers) {
        layers->draw_hud_frame(painter);
    } else {
        draw_hud_frame(painter, frame, art, *view.character);
    }
    draw_hud_state(painter, frame, view);
    draw_count_in(painter, frame, view.character->layout, view.count_in);
}

}  // namespace

std::optional<float> note_fade(float f, std::optional<Grade> grade) {
    // The negated range test also turns a NaN away.
    if (!(f >= 0.0f && f <= max_fall)) return std::nullopt;
    float opacity = 1.0f;
    if (grade) {
        // A note with any grade but a miss vanishes at once; no value tells the caller to skip it.
        if (*grade != Grade::Miss) return std::nullopt;
        opacity = missed_opacity;
    }
    // Rises linearly over the first 12 % of the fall: f = 0.06 gives 0.5, or 0.175 for a missed
    // note, and from 0.12 on the value is 1 or 0.35.
    return std::min(f / note_fade_in, 1.0f) * opacity;
}

// Also used by PlayLayers::build, so a change here reaches the stored base only when that is next
// built.
void fill_track_body(Painter& painter, const TrackGeometry& track) {
    const Quad body = track.track_quad();
    painter.fill(polygon(body),
                 vertical(body[0].x, track.far_y(), track.strike_y(), track_far, track_near));
}

// The lane must be 0 to 3. Corners go around the shape, far edge left to right and near edge right
// to left, so that the polygon does not cross itself. Lane 1 covers the fractions 0.25 to 0.5 at
// both ends.
std::array<Point, 4> lane_quarter(const TrackGeometry& track, std::uint32_t lane) {
    const Span far = track.span_at(track.far_y());
    const Span near = track.strike_span();
    const float a = static_cast<float>(lane) / 4.0f;
    const float b = static_cast<float>(lane + 1) / 4.0f;
    return {Point{far.at(a), track.far_y()}, Point{far.at(b), track.far_y()},
            Point{near.at(b), track.strike_y()}, Point{near.at(a), track.strike_y()}};
}

float lane_glow(const Effects& effects, std::uint32_t lane) {
    // The larger of the two, not their sum: a held lane with a flash of 0.3 glows at 0.55, with a
    // flash of 0.8 at 0.8.
    return std::max(effects.lane_flash[lane], effects.held[lane] ? held_glow : 0.0f);
}

// Fades from nothing at the far line to `strength` at the strike line. The transparent end keeps
// the same colour, so only the opacity changes on the way.
LinearGradient lane_glow_paint(const TrackGeometry& track, const Theme& theme, float strength) {
    const float x = track.strike_span().left;
    return vertical(x, track.far_y(), track.strike_y(), with_alpha(theme.note_fill, 0.0f),
                    with_alpha(theme.note_fill, strength));
}

void draw_track_lines(Painter& painter, const TrackGeometry& track, const Theme& theme) {
    const float s = painter.scale();
    const Quad body = track.track_quad();
    const Span far = track.span_at(track.far_y());
    const Span near = track.strike_span();
    const Color edge = with_alpha(theme.piano_accent, 0.95f);
    // Corners 0 and 3 bound one side of the track, 1 and 2 the other.
    painter.stroke(line(body[0], body[3]), edge, edge_width * s);
    // The inner borders of four equal lanes, at the same fractions lane_quarter uses, so the glows
    // end at the lines.
    for (const float fraction : {0.25f, 0.5f, 0.75f}) {
        painter.stroke(
            line({far.at(fraction), track.far_y()}, {near.at(fraction), track.strike_y()}), divider,
            divider_width * s);
    }
    painter.stroke(line(body[1], body[2]), edge, edge_width * s);
}

// The ellipse grows as the flash fades. Its radii are 0.4 by 0.16 lane widths at flash 1, 0.55 by
// 0.22 at 0.5, and near 0 they approach 0.7 by 0.28.
Path flash_shape(const TrackGeometry& track, std::uint32_t lane, float flash) {
    const float lw = track.lane_width();
    const float rest = 1.0f - flash;
    return Path().ellipse(track.lane_hit_point(lane), lw * (0.4f + 0.3f * rest),
                          lw * (0.16f + 0.12f * rest));
}

// A flash of 1 gives 0.55, so even the strongest lets the track show through.
float flash_strength(float flash) {
    return std::min(flash * 0.55f, 1.0f);
}

RadialGradient flash_paint(const TrackGeometry& track, std::uint32_t lane, float strength) {
    const Point centre = track.lane_hit_point(lane);
    // Both stops are white and only the alpha falls, reaching 0 at the outer radius.
    // PlayLayers::build crops its picture to that radius and relies on this.
    return {.centre = centre,
            .inner = 0.0f,
            .outer = flash_radius * track.lane_width(),
            .start = with_alpha(white, strength),
            .end = with_alpha(white, 0.0f)};
}

void draw_strike_line(Painter& painter, const Frame& frame, const Layout& layout,
                      const Theme& theme, const Effects& effects) {
    const float s = frame.scale;
    const TrackGeometry track(frame, layout);
    const Span near = track.strike_span();
    const float overhang = strike_overhang * near.width();
    const Path strike =
        line({near.left - overhang, track.strike_y()}, {near.right + overhang, track.strike_y()});
    // The strongest flash of the lanes lights the whole line, not just its own lane.
    float g = 0.0f;
    for (const float flash : effects.lane_flash) g = std::max(g, flash);

    const Color accent = theme.piano_accent;
    // Halfway from the accent to white: a channel of 0.4 becomes 0.7.
    const Color pale{(accent.r + 1.0f) / 2.0f, (accent.g + 1.0f) / 2.0f, (accent.b + 1.0f) / 2.0f,
                     accent.a};
    // Three strokes from wide to narrow make the line look lit: a faint halo, a paler core and the
    // solid glow on top, so their order matters. As g goes from 0 to 1 the halo's alpha rises from
    // 0.14 to 0.24 and the core's from 0.3 to 0.5.
    painter.stroke(strike, with_alpha(accent, std::min(0.1f * g + 0.14f, 1.0f)), 16.0f * s);
    painter.stroke(strike, with_alpha(pale, std::min(0.2f * g + 0.3f, 1.0f)), 7.0f * s);
    painter.stroke(strike, theme.note_glow, 2.6f * s);
    // Outlines a note at f = 1 in every lane, which shows where a falling note will be at its
    // exact time.
    for (int lane = 0; lane < 4; ++lane) {
        painter.stroke(polygon(track.note_quad(lane, 1.0f)),
                       with_alpha(theme.note_fill, strike_rest_alpha), 1.6f * s);
    }
}

void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art,
               const PlayView& view) {
    // Without layers the whole picture is painted afresh, and the result does not depend on
    // earlier frames.
    draw_play(painter, frame, art, view, nullptr);
}

void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art, const PlayView& view,
               PlayLayers* layers) {
    // The view must have a character; session and effects may be null.
    const Character& character = *view.character;
    const Layout& layout = character.layout;
    const Theme& theme = character.theme;
    const TrackGeometry track(frame, layout);
    const Session* session = view.session;
    const PianoPlay* piano = session ? session->piano() : nullptr;

    // The background and the empty track body or key columns.
    if (layers) {
        // Comes before any other use of the layers, since this call brings the glows, flashes and
        // heads-up picture up to date for the frame.
        layers->draw_base(painter, frame, art, character,
                          piano ? TrackKind::piano : TrackKind::lanes,
                          piano ? piano->keys() : piano_keys);
    } else {
        draw_background(painter, frame, art);
        if (piano) {
            piano_view::draw_columns(painter, track, piano->keys());
        } else {
            fill_track_body(painter, track);
        }
    }

    if (piano) {
        // Notes move by notes_time() while the hit timing takes song_time, so the two clocks must
        // not be swapped.
        piano_view::draw_over_columns(painter, frame, layout, *piano, view.piano_keys,
                                      view.notes_time(), view.fall_time);
        draw_hit_timing(painter, piano_view::popup_point(frame, layout), view.hit_timing,
                        shown_judgement(*piano), piano->judge().config(),
                        piano->judge().hits().recent(), view.song_time);
        draw_hud_with(painter, frame, art, view, layers);
        return;
    }

    // Without a run yet the track is drawn as if nothing had happened.
    const Effects fresh;
    const Effects& effects = view.effects ? *view.effects : fresh;
    // Glows go under the lines and the notes, directly on the empty track.
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const float g = lane_glow(effects, lane);
        if (!(g > 0.0f)) continue;
        if (layers) {
            layers->draw_lane_glow(painter, lane, glow_strength(g));
        } else {
            painter.fill(polygon(lane_quarter(track, lane)),
                         lane_glow_paint(track, theme, glow_strength(g)));
        }
    }
    draw_track_lines(painter, track, theme);
    // Without a session the picture ends with the strike line: no notes, letters, popup or
    // heads-up display.
    if (!session) {
        draw_strike_line(painter, frame, layout, theme, effects);
        return;
    }
    // Serves only when there are no layers: its strips are shared by the notes of this one picture
    // and dropped on return, while those of the layers last across frames.
    NoteStrips own_strips;
    // Reached only when the session has no piano run, and relies on lanes() giving a run in that
    // case.
    draw_notes(painter, track, theme, *session->lanes(), view.notes_time(), view.fall_time,
               layers ? layers->note_strips() : own_strips);
    // Drawn after the notes, so the line stays visible where they cross it; sparks, flashes and
    // letters then go over the line.
    draw_strike_line(painter, frame, layout, theme, effects);
    draw_sparks(painter, track, theme, effects);
    draw_lane_flashes(painter, track, effects, layers);
    draw_lane_letters(painter, track, effects, view.lane_keys);
    draw_popup(painter, track, effects);
    // Given the same point as the popup, so both move together when the layout changes.
    draw_hit_timing(painter, popup_point(track, painter.scale()), view.hit_timing,
                    shown_judgement(effects), session->lanes()->config(),
                    session->lanes()->hits().recent(), view.song_time);
    draw_hud_with(painter, frame, art, view, layers);
}

}  // namespace velorin::ui
