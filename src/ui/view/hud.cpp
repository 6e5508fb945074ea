// The heads-up display over the play picture (declared in play_view.hpp).
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "ui/decorations.hpp"
#include "ui/text/score_text.hpp"
#include "ui/text/text_fit.hpp"
#include "ui/view/combo_pulse.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

namespace {

// Reference pixels.
constexpr float banner_y = 40.0f;
constexpr float banner_size = 30.0f;
constexpr Point portrait_centre{92.0f, 78.0f};
constexpr float portrait_radius = 58.0f;
constexpr Point name_pos{168.0f, 52.0f};
constexpr float name_size = 26.0f;
constexpr float name_spacing = 3.0f;
constexpr float name_max_width = 210.0f;  // the health bar's width
constexpr float bar_x = 168.0f;
constexpr float bar_y = 84.0f;
constexpr float bar_w = 210.0f;
constexpr float bar_h = 12.0f;
constexpr float bar_radius = 6.0f;
constexpr float right_margin = 28.0f;
constexpr float score_label_y = 36.0f;
constexpr float score_label_size = 12.0f;
constexpr float score_y = 64.0f;
constexpr float score_size = 28.0f;
constexpr float score_spacing = 1.0f;
constexpr float laurel_offset = 34.0f;  // left of the right margin
constexpr float laurel_y = 128.0f;
constexpr float laurel_size = 32.0f;
constexpr float combo_below_strike = 64.0f;
// Also used by a lanes run whose track leaves no room beside the strike line.
constexpr float piano_combo_y = 186.0f;
constexpr float combo_size = 26.0f;
// The share added to the combo's size at a full pulse: 26 grows to 32.5 reference pixels.
constexpr float combo_swell = 0.25f;
constexpr float combo_spacing = 1.5f;
constexpr float combo_clearance = 12.0f;   // kept between the track and the combo
constexpr float author_least_size = 9.0f;  // pixels, whatever the scale

// The song's lines under the banner, in the HUD's middle column.
constexpr float song_title_y = 80.0f;
constexpr float song_title_size = 20.0f;
constexpr float author_y = 102.0f;
constexpr float author_size = 13.0f;
constexpr float progress_y = 118.0f;
constexpr float progress_w = 300.0f;
constexpr float progress_h = 4.0f;
constexpr float column_margin = 16.0f;  // kept free at each side of the column
constexpr float accuracy_y = 92.0f;
constexpr float accuracy_size = 15.0f;

constexpr Color song_title_colour{0.97f, 0.95f, 0.90f, 0.92f};
constexpr Color author_colour{0.91f, 0.77f, 0.45f, 0.9f};
constexpr Color progress_well{0.97f, 0.95f, 0.90f, 0.16f};
constexpr Color progress_fill{1.0f, 0.93f, 0.72f, 0.9f};
constexpr Color accuracy_colour{0.97f, 0.95f, 0.90f, 0.9f};

// A practice run's mark under the health bar: "PRACTICE", its choices and a
// loop's pass.
constexpr float practice_y = 112.0f;
constexpr float practice_size = 14.0f;
constexpr float practice_spacing = 2.0f;
constexpr float practice_text_y = 130.0f;
constexpr float practice_text_size = 13.0f;
constexpr float loop_y = 148.0f;
constexpr float loop_size = 15.0f;
constexpr Color practice_colour{0.97f, 0.95f, 0.90f, 0.9f};

constexpr Color bar_well{0.06f, 0.05f, 0.14f, 0.85f};
constexpr Color bar_left{0.55f, 0.42f, 0.95f, 1.0f};
constexpr Color bar_right{0.71f, 0.60f, 1.0f, 1.0f};
constexpr Color bar_rim{0.91f, 0.77f, 0.45f, 0.85f};
constexpr Color score_label{0.91f, 0.77f, 0.45f, 0.85f};
constexpr Color cream{0.97f, 0.95f, 0.90f, 1.0f};

void draw_name(Painter& painter, std::string_view name, float s) {
    // Raised before measuring, since upper case changes the width and can even add letters.
    const std::string shown = upper(name);
    const NameFit fit = fit_name(painter, shown, s);
    painter.gold_text({name_pos.x * s, name_pos.y * s}, fit.size, fit.spacing, Align::left, shown);
}

void draw_health(Painter& painter, float health, float s) {
    const float x = bar_x * s;
    const float y = bar_y * s;
    const float w = bar_w * s;
    const Path bar = Path().rounded_rect(x, y, w, bar_h * s, bar_radius * s);
    painter.fill(bar, bar_well);
    if (health > 0.0f) {
        // The gradient spans the whole bar rather than the filled part, so a point on the bar
        // keeps its colour while the health falls and merely uncovers the well.
        painter.fill(
            Path().rounded_rect(x, y, health * w, bar_h * s, bar_radius * s),
            LinearGradient{.from = {x, y}, .to = {x + w, y}, .start = bar_left, .end = bar_right});
    }
    // Stroked last, so that the rim lies over the edges of the well and the fill.
    painter.stroke(bar, bar_rim, 1.5f * s);
}

void draw_practice(Painter& painter, const PlayView& view, float s) {
    if (!view.practising) return;
    const float x = bar_x * s;
    painter.gold_text({x, practice_y * s}, practice_size * s, practice_spacing * s, Align::left,
                      "PRACTICE");
    if (!view.practice.empty()) {
        // Held to the health bar's width, which keeps a long list of choices within the portrait
        // block. The spacing asked for is 0 and stays 0 when scaled, so the plain text call can
        // leave it out.
        const FittedText text =
            fit_text(painter, practice_text_size * s, 0.0f, view.practice, bar_w * s);
        painter.text({x, practice_text_y * s}, text.size, Align::left, practice_colour, text.text);
    }
    // A loop of 0 gets no line.
    if (view.loop > 0) {
        painter.text({x, loop_y * s}, loop_size * s, Align::left, cream,
                     fmt::format("Loop {}", view.loop));
    }
}

// The song's title, its author when known and how far it has played, centred
// in the HUD's middle column clear of the portrait block and the score.
void draw_song_lines(Painter& painter, const Frame& frame, const PlayView& view) {
    if (view.title.empty()) return;
    const float s = frame.scale;
    const TrackGeometry track(frame, view.character->layout);
    const Range column = banner_range(track, frame);
    const float cx = (column.x0 + column.x1) / 2.0f;
    // The portrait block reaches 390 px, the score about as far in from the right.
    const float side = column.x0 > 0.0f ? column_margin * s : 390.0f * s;
    // A column that starts at x 0 gives up 390 reference pixels on both sides: 1280 wide at scale
    // 1, it leaves 1280 - 780 = 500. The floor of 0 keeps a narrow column from giving the texts
    // and the progress bar a negative width.
    const float room = std::max(column.x1 - column.x0 - 2.0f * side, 0.0f);
    const FittedText title = fit_text(painter, song_title_size * s, 0.0f, view.title, room);
    painter.text({cx, song_title_y * s}, title.size, Align::centre, song_title_colour, title.text);
    if (!view.author.empty()) {
        // The floor of 9 pixels holds for the size asked for; fit_text may still shrink that to
        // 0.7 of it, 6.3 pixels, before it cuts the text.
        const FittedText author = fit_text(painter, std::max(author_size * s, author_least_size),
                                           0.0f, view.author, room);
        painter.text({cx, author_y * s}, author.size, Align::centre, author_colour, author.text);
    }
    // In a narrow column the bar shrinks to the same room as the texts.
    const float w = std::min(progress_w * s, room);
    const float x = cx - w / 2.0f;
    const float y = progress_y * s;
    const float h = progress_h * s;
    painter.fill(Path().rounded_rect(x, y, w, h, h / 2.0f), progress_well);
    const float done = song_progress(view);
    if (done > 0.0f) painter.fill(Path().rounded_rect(x, y, done * w, h, h / 2.0f), progress_fill);
}

}  // namespace

float song_progress(const PlayView& view) {
    // A length of 0, below 0 or NaN would make the division meaningless, so such a song shows no
    // progress. The clamp below covers song times before the start and past the end.
    if (!(view.length > 0.0f)) return 0.0f;
    return std::clamp(view.song_time / view.length, 0.0f, 1.0f);
}

std::string accuracy_text(std::optional<double> accuracy) {
    if (!accuracy) return std::string(no_rank);
    // The value is already a percentage: 98.7 gives "98.70%". Without one the text is the same
    // mark that stands for a missing rank.
    return fmt::format("{:.2f}%", *accuracy);
}

// Scales size and spacing by one factor, so the width shrinks in proportion. At scale 1 a name 300
// wide gets 210 / 300 = 0.7, which takes the size from 26 to 18.2 and the spacing from 3 to 2.1.
// Unlike fit_text it has no smallest size and never cuts the name.
NameFit fit_name(Painter& painter, std::string_view shown, float scale) {
    NameFit fit{name_size * scale, name_spacing * scale};
    const float width = painter.text_width(fit.size, fit.spacing, shown);
    if (width > name_max_width * scale) {
        const float k = name_max_width * scale / width;
        fit.size *= k;
        fit.spacing *= k;
    }
    return fit;
}

// Draws the parts that depend on the character and the frame but not on the run. draw_hud_state
// writes the rank at the laurel's own centre, so it has to come after this for the rank to lie on
// top.
void draw_hud_frame(Painter& painter, const Frame& frame, const CharacterArt& art,
                    const Character& character) {
    const float s = frame.scale;
    const TrackGeometry track(frame, character.layout);
    const Range banner = banner_range(track, frame);
    draw_title_banner_within(painter, frame, banner.x0, banner.x1, banner_y * s, banner_size * s);
    // Art without a portrait passes a null image.
    draw_portrait_diamond(painter, {portrait_centre.x * s, portrait_centre.y * s},
                          portrait_radius * s, art.portrait() ? &art.portrait()->image : nullptr,
                          1.0f);
    draw_name(painter, character.name, s);
    const float xr = frame.width - right_margin * s;
    painter.text({xr, score_label_y * s}, score_label_size * s, Align::right, score_label, "SCORE");
    draw_laurel(painter, {xr - laurel_offset * s, laurel_y * s}, laurel_size * s,
                palette::gold_dark);
}

// Draws the parts that follow the run. Without a session it shows a full health bar and a score of
// zero and then stops, so accuracy, rank, song lines and combo need a session.
void draw_hud_state(Painter& painter, const Frame& frame, const PlayView& view) {
    const float s = frame.scale;
    const Session* session = view.session;
    // draw_health multiplies the bar's width by this value, so the clamp keeps the fill inside the
    // bar.
    draw_health(painter, session ? std::clamp(session->hp(), 0.0f, 1.0f) : 1.0f, s);
    draw_practice(painter, view, s);

    const float xr = frame.width - right_margin * s;
    painter.text_spaced({xr, score_y * s}, score_size * s, score_spacing * s, Align::right, cream,
                        score_digits(session ? session->score() : 0u));
    if (!session) return;
    // From here on view.character is read without a null check, both for the song lines and for
    // the combo, so a view with a session must carry a character.
    draw_song_lines(painter, frame, view);
    painter.text({xr, accuracy_y * s}, accuracy_size * s, Align::right, accuracy_colour,
                 accuracy_text(view.accuracy));
    painter.gold_text({xr - laurel_offset * s, laurel_y * s}, laurel_size * s, 0.0f, Align::centre,
                      view.rank ? rank_name(*view.rank) : no_rank);

    const std::uint32_t combo = session->combo();
    if (combo == 0) return;
    const TrackGeometry track(frame, view.character->layout);
    const std::string text = fmt::format("{} COMBO", combo);
    // The text is right-aligned, so a swell grows it to the left, towards the track.
    const float size = combo_size * s * (1.0f + combo_swell * combo_pulse(view));
    // Measured at the swollen size, because the test for room below needs the width as drawn in
    // this frame.
    const float width = painter.text_width(size, combo_spacing * s, text);
    // Beside the strike line when the track leaves room there, else under
    // the rank, clear of the lane letters.
    float y = piano_combo_y * s;
    if (!session->is_piano()) {
        const float beside = track.strike_y() + combo_below_strike * s;
        // The track's right edge differs with height, so it is taken both at the lane letters and
        // half a text size below the combo's line, and the one further right decides.
        const float reach = std::max(track.span_at(track.height_at(lane_letter_depth)).right,
                                     track.span_at(beside + size / 2.0f).right);
        // The text's left edge is xr - width. With xr at 1252, a width of 180 and scale 1, the
        // track must end left of 1252 - 180 - 12 = 1060 for the combo to stand beside it.
        if (reach + combo_clearance * s < xr - width) y = beside;
    }
    painter.text_spaced({xr, y}, size, combo_spacing * s, Align::right, cream, text);
}

}  // namespace velorin::ui
