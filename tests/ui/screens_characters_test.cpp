// The character choice: the slot under the cursor glows and is drawn full
// size, the others smaller and darker; its name sits above the slots, with
// "CURRENT" for the character in use; the hall shown is the one under the
// cursor.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <vector>

#include "screens_fixture.hpp"

namespace velorin::testing {
namespace {

class CharactersScreen : public ScreenTest {
  protected:
    Picture open_on(Game& g, std::size_t cursor, const std::string& name, int w = 1280,
                    int h = 720) {
        if (g.menu().screen() == Screen::Title) g.activate(0);  // Play
        EXPECT_EQ(g.menu().screen(), Screen::Characters);
        g.show(Screen::Characters, g.menu().characters().size(), cursor);
        return render(g, characters_screen(), name, w, h);
    }
};

TEST_F(CharactersScreen, CursorSlotGlowsAndIsFullSize) {
    auto g = game_with(1);
    const Picture pic = open_on(*g, 1, "characters");
    const auto slots = g->menu().rows();
    ASSERT_EQ(slots.size(), 3u);
    for (const MenuRow& slot : slots) {
        const Rect& r = slot.rect;
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, n = r.w / 2;
        // The gold rim of the diamond: on the slot's own radius under the
        // cursor, at 0.82 of it elsewhere.
        const float rim = slot.index == 1 ? n : 0.82f * n;
        auto rim_at = [&](float radius) {
            return pic.count(cx + radius - 2, cy - 1, cx + radius + 2, cy + 2,
                             [](Rgb c) { return c.r > 100 && c.r > c.b + 40; });
        };
        EXPECT_GT(rim_at(rim), 0) << "slot " << slot.index;
    }
    // Around the cursor's diamond the glow lights the band; around the others it does not.
    auto beside = [&](const Rect& r) {
        const float n = r.w / 2;
        return pic.at(r.x + r.w / 2 + 0.7f * n, r.y + r.h / 2 + 0.7f * n).r;
    };
    EXPECT_GT(beside(slots[1].rect), beside(slots[0].rect) + 20);
    EXPECT_GT(beside(slots[1].rect), beside(slots[2].rect) + 20);
    // The portrait inside the cursor slot is brighter than the darkened others.
    const Rect& on = slots[1].rect;
    const Rect& off = slots[2].rect;
    EXPECT_GT(pic.at(on.x + on.w / 2, on.y + on.h / 2 - 4).brightness(),
              pic.at(off.x + off.w / 2, off.y + off.h / 2 - 4).brightness() + 60);
}

// Every slot carries its character's name under its diamond, the one under
// the cursor in gold; the names differ in width as the names do.
TEST_F(CharactersScreen, EverySlotIsNamed) {
    auto g = game_with(1);
    const Picture pic = open_on(*g, 1, "characters-named");
    const auto slots = g->menu().rows();
    ASSERT_EQ(slots.size(), 3u);
    std::vector<int> widths;
    for (const MenuRow& slot : slots) {
        const Rect& r = slot.rect;
        const float s = 1.0f;
        const float y = r.y + r.h / 2 + r.w / 2 + 20.0f * s;
        const auto ink = slot.index == 1 ? gold : light;
        const auto [left, right] = pic.ink_columns(r.x - 10, y - 8, r.x + r.w + 10, y + 8, ink);
        ASSERT_LE(left, right) << "slot " << slot.index << " has a name";
        EXPECT_NEAR((left + right) / 2.0f, r.x + r.w / 2, 4.0f)
            << "centred under slot " << slot.index;
        widths.push_back(right - left);
    }
    // "NILO", "ARIA" and "VESPER": the longest name is the widest.
    EXPECT_GT(widths[2], widths[0] + 10);
}

TEST_F(CharactersScreen, NameAboveTheSlotsAndCurrentOnlyForTheCharacterInUse) {
    auto g = game_with(1);
    ASSERT_EQ(g->menu().character().id, "nilo");
    for (const auto& [cursor, current] : {std::pair{0u, true}, std::pair{2u, false}}) {
        const Picture pic =
            open_on(*g, cursor, current ? "characters-current" : "characters-other");
        const float top = g->menu().rows().front().rect.y;
        const auto [nl, nr] = pic.ink_columns(0, top - 58, 1280, top - 22, gold);
        ASSERT_LT(nl, nr);
        EXPECT_NEAR((nl + nr) / 2.0f, 640, 3);
        const int current_ink = pic.count(560, top - 13, 720, top + 1, light);
        if (current) {
            EXPECT_GT(current_ink, 20) << "CURRENT under the name";
        } else {
            EXPECT_EQ(current_ink, 0);
        }
    }
}

TEST_F(CharactersScreen, HallOfTheCharacterUnderTheCursor) {
    // Aria's floor is blue, Nilo's orange; the floor is the hall's bottom band.
    auto g = game_with(1);
    const Picture nilo = open_on(*g, 0, "characters-nilo-hall");
    const Picture aria = open_on(*g, 1, "characters-aria-hall");
    const Rgb n = nilo.at(60, 400), a = aria.at(60, 400);
    EXPECT_GT(n.r, n.b);
    EXPECT_GT(a.b, a.r);
}

TEST_F(CharactersScreen, NarrowWindowShrinksTheSlotsAndKeepsThemInside) {
    // Twelve characters do not fit side by side at full size in 800 pixels.
    std::vector<Character> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(character(fmt::format("c{}", i), fmt::format("Pianist {}", i),
                                 0.3 + 0.05 * i, 0.5, 0.9 - 0.05 * i));
    auto g = std::make_unique<Game>(Config::builtin(), std::move(many),
                                    std::vector<songs::LibrarySong>{}, std::nullopt);
    art_ = ui::Art::load(g->menu().characters());
    const Picture pic = open_on(*g, 11, "characters-narrow", 800, 600);
    const auto slots = g->menu().rows();
    ASSERT_EQ(slots.size(), 12u);
    EXPECT_GE(slots.front().rect.x, 0);
    EXPECT_LE(slots.back().rect.x + slots.back().rect.w, 800);
    // The name of the last character is drawn over the slots, centred.
    const float top = slots.front().rect.y;
    const auto [nl, nr] = pic.ink_columns(0, top * 1 - 40 * 800 / 1280.0f - 14, 800,
                                          top - 40 * 800 / 1280.0f + 14, gold);
    ASSERT_LT(nl, nr);
    EXPECT_NEAR((nl + nr) / 2.0f, 400, 3);
}

}  // namespace
}  // namespace velorin::testing
