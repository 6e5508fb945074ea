// The character choice: every character's portrait in a row of diamonds,
// the one under the cursor enlarged in a glow over its own hall picture.
#include <algorithm>
#include <span>

#include "game/menu/rows.hpp"
#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/screens.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::ui {

// A frame draws the strip's portraits, the highlighted hall and the current
// character's art: all of them must stay decoded through the frame.
static_assert(Art::kept >= max_character_slots + 2);

namespace {

constexpr float characters_dim = 0.25f;
// The dark band behind the portraits, fading in from its top.
constexpr float band_top = 410.0f;
constexpr float band_solid = 520.0f;
constexpr Color band_clear{0.02f, 0.02f, 0.07f, 0.0f};
constexpr Color band_dark{0.02f, 0.02f, 0.07f, 0.8f};
constexpr float heading_y = 60.0f;

// Sizes of a slot's diamond and glow, in halves of the slot's width.
constexpr float glow_outer = 1.35f;
constexpr float glow_inner = 0.6f;
constexpr float other_radius = 0.82f;
constexpr float other_emphasis = 0.4f;
constexpr Color other_shade{0.02f, 0.02f, 0.07f, 0.45f};

// The name of the character under the cursor, above the first slot.
constexpr float slots_top_without_slots = 500.0f;
constexpr float name_above = 40.0f;
constexpr float name_size = 34.0f;
constexpr float name_spacing = 4.0f;
constexpr float name_margin = 40.0f;  // kept free at each side of the window
constexpr float current_above = 6.0f;
constexpr float current_size = 14.0f;
constexpr Color current_colour{0.97f, 0.95f, 0.90f, 0.75f};

// Every slot's name under its diamond, fitted to the slot's width.
constexpr float slot_name_below = 20.0f;  // past the diamond's rim
constexpr float slot_name_size = 14.0f;
constexpr float slot_name_spacing = 1.5f;
constexpr Color slot_name_colour{0.97f, 0.95f, 0.90f, 0.78f};
constexpr Color slot_name_selected{1.0f, 0.93f, 0.72f, 1.0f};

// Arrows beside a strip that scrolls, on the side where more characters are.
constexpr float more_gap = 26.0f;
constexpr float more_size = 28.0f;

const CanvasImage* portrait_of(const Art& art, std::size_t index) {
    const CharacterArt& a = art.at(index);
    return a.portrait() ? &a.portrait()->image : nullptr;
}

void draw_slot(Painter& painter, const Art& art, const MenuRow& slot, bool selected, float p) {
    const Rect& r = slot.rect;
    const Point c{r.x + r.w / 2, r.y + r.h / 2};
    const float n = r.w / 2;
    const CanvasImage* portrait = portrait_of(art, slot.index);
    if (selected) {
        const float k = std::clamp(0.25f + 0.1f * p, 0.0f, 1.0f);
        Path glow;
        glow.circle(c, glow_outer * n);
        painter.fill(glow, RadialGradient{c,
                                          glow_inner * n,
                                          glow_outer * n,
                                          {1.0f, 0.93f, 0.72f, k},
                                          {0.91f, 0.77f, 0.45f, 0.0f}});
        draw_portrait_diamond(painter, c, n, portrait, 1.0f);
        return;
    }
    draw_portrait_diamond(painter, c, other_radius * n, portrait, other_emphasis);
    painter.fill(diamond(c, other_radius * n), other_shade);
}

void draw_slot_name(Painter& painter, const MenuRow& slot, bool selected,
                    std::span<const Character> characters) {
    if (slot.index >= characters.size()) return;
    const float s = painter.scale();
    const Rect& r = slot.rect;
    const float y = r.y + r.h / 2 + r.w / 2 + slot_name_below * s;
    const FittedText name = fit_text(painter, slot_name_size * s, slot_name_spacing * s,
                                     upper(characters[slot.index].name), r.w);
    painter.text_spaced({r.x + r.w / 2, y}, name.size, name.spacing, Align::centre,
                        selected ? slot_name_selected : slot_name_colour, name.text);
}

}  // namespace

void draw_characters(Painter& painter, const Frame& frame, const Art& art,
                     const CharactersView& view) {
    const float s = frame.scale;
    const float cx = frame.width / 2;
    const auto& characters = view.characters;
    // The game always has a character (its placeholder at least).
    const std::size_t chosen =
        std::min(view.menu.cursor, std::max<std::size_t>(characters.size(), 1) - 1);

    draw_background(painter, frame, art.at(chosen));
    draw_dim(painter, frame, characters_dim);
    Path band;
    band.rect(0.0f, band_top * s, frame.width, std::max(frame.height - band_top * s, 0.0f));
    painter.fill(
        band, LinearGradient{{0.0f, band_top * s}, {0.0f, band_solid * s}, band_clear, band_dark});
    draw_heading(painter, frame, heading_y, "CHOOSE YOUR PIANIST");

    const std::vector<MenuRow>& slots = view.menu.rows;
    const float p = pulse(view.menu);
    for (const MenuRow& slot : slots) {
        draw_slot(painter, art, slot, slot.index == view.menu.cursor, p);
        draw_slot_name(painter, slot, slot.index == view.menu.cursor, characters);
    }

    if (!slots.empty()) {
        const Rect& left = slots.front().rect;
        const Rect& right = slots.back().rect;
        const float y = left.y + left.h / 2;
        if (slots.front().index > 0)
            painter.text({left.x - more_gap * s, y}, more_size * s, Align::right,
                         menu_colour::subtitle, "<");
        if (slots.back().index + 1 < characters.size())
            painter.text({right.x + right.w + more_gap * s, y}, more_size * s, Align::left,
                         menu_colour::subtitle, ">");
    }

    draw_hint(painter, frame, "Left/Right Select    Enter Choose    Esc Back");
    if (characters.empty()) return;
    const float top = slots.empty() ? slots_top_without_slots * s : slots.front().rect.y;
    const Character& character = characters[chosen];
    const FittedText name = fit_text(painter, name_size * s, name_spacing * s,
                                     upper(character.name), frame.width - 2 * name_margin * s);
    painter.gold_text({cx, top - name_above * s}, name.size, name.spacing, Align::centre,
                      name.text);
    if (view.current < characters.size() && character.id == characters[view.current].id) {
        painter.text({cx, top - current_above * s}, current_size * s, Align::centre, current_colour,
                     "CURRENT");
    }
}

}  // namespace velorin::ui
