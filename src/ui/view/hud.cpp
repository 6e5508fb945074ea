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
constexpr float piano_combo_y = 186.0f;
constexpr float combo_size = 26.0f;
constexpr float combo_swell = 0.25f;
constexpr float combo_spacing = 1.5f;

constexpr Color bar_well{0.06f, 0.05f, 0.14f, 0.85f};
constexpr Color bar_left{0.55f, 0.42f, 0.95f, 1.0f};
constexpr Color bar_right{0.71f, 0.60f, 1.0f, 1.0f};
constexpr Color bar_rim{0.91f, 0.77f, 0.45f, 0.85f};
constexpr Color score_label{0.91f, 0.77f, 0.45f, 0.85f};
constexpr Color cream{0.97f, 0.95f, 0.90f, 1.0f};

void draw_name(Painter& painter, std::string_view name, float s) {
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
        painter.fill(
            Path().rounded_rect(x, y, health * w, bar_h * s, bar_radius * s),
            LinearGradient{.from = {x, y}, .to = {x + w, y}, .start = bar_left, .end = bar_right});
    }
    painter.stroke(bar, bar_rim, 1.5f * s);
}

}  // namespace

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

void draw_hud_frame(Painter& painter, const Frame& frame, const CharacterArt& art,
                    const Character& character) {
    const float s = frame.scale;
    const TrackGeometry track(frame, character.layout);
    const Range banner = banner_range(track, frame);
    draw_title_banner_within(painter, frame, banner.x0, banner.x1, banner_y * s, banner_size * s);
    draw_portrait_diamond(painter, {portrait_centre.x * s, portrait_centre.y * s},
                          portrait_radius * s, art.portrait ? &art.portrait->image : nullptr, 1.0f);
    draw_name(painter, character.name, s);
    const float xr = frame.width - right_margin * s;
    painter.text({xr, score_label_y * s}, score_label_size * s, Align::right, score_label, "SCORE");
    draw_laurel(painter, {xr - laurel_offset * s, laurel_y * s}, laurel_size * s,
                palette::gold_dark);
}

void draw_hud_state(Painter& painter, const Frame& frame, const PlayView& view) {
    const float s = frame.scale;
    const Session* session = view.session;
    draw_health(painter, session ? std::clamp(session->hp(), 0.0f, 1.0f) : 1.0f, s);

    const float xr = frame.width - right_margin * s;
    painter.text_spaced({xr, score_y * s}, score_size * s, score_spacing * s, Align::right, cream,
                        score_digits(session ? session->score() : 0u));
    if (!session) return;
    painter.gold_text({xr - laurel_offset * s, laurel_y * s}, laurel_size * s, 0.0f, Align::centre,
                      rank_name(session->rank()));

    const std::uint32_t combo = session->combo();
    if (combo == 0) return;
    const TrackGeometry track(frame, view.character->layout);
    const float y =
        session->is_piano() ? piano_combo_y * s : track.strike_y() + combo_below_strike * s;
    painter.text_spaced({xr, y}, combo_size * s * (1.0f + combo_swell * combo_pulse(view)),
                        combo_spacing * s, Align::right, cream, fmt::format("{} COMBO", combo));
}

}  // namespace velorin::ui
