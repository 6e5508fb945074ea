#pragma once
// Where the menu rows of each screen lie in the window: the screens draw them
// there and pointer presses are hit-tested against the same rectangles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "character/layout.hpp"  // Point
#include "game/menu/screen.hpp"

namespace velorin {

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    bool operator==(const Rect&) const = default;
};

struct MenuRow {
    std::size_t index = 0;  // the row of the menu, counted from its first row
    Rect rect;
};

struct MenuShape {
    Screen screen = Screen::Title;
    std::size_t rows = 0;
    std::size_t cursor = 0;
    float width = 1280;
    float height = 720;
};

// The song list shows this many rows at a time.
inline constexpr std::size_t visible_song_rows = 6;

// The character strip never shows more slots than this, however wide the
// window: the pictures of what one frame draws stay decoded.
inline constexpr std::size_t max_character_slots = 13;
// How many character slots the strip shows at most in a window this wide
// (in the 1280-wide menu units): more characters scroll.
std::size_t character_slots_that_fit(float width);

// The settings screen shows this many rows at a time.
inline constexpr std::size_t visible_settings_rows = 9;

// The first row shown of a list of `count` rows that shows `visible` at a
// time: the list scrolls to keep the cursor in view, three rows from the top
// where it can.
std::size_t first_visible_row(std::size_t cursor, std::size_t count, std::size_t visible);
// The first song row shown.
std::size_t first_visible_song(std::size_t cursor, std::size_t count);

// The visible rows of the screen; none on the loading and play screens.
std::vector<MenuRow> menu_rows(const MenuShape& shape);

// The row under `point`, if any.
std::optional<std::size_t> row_at(const std::vector<MenuRow>& rows, Point point);
// The position in `rows` (as drawn, from the top) of the row under `point`:
// the same place on the screen whatever the list is scrolled to.
std::optional<std::size_t> drawn_row_at(const std::vector<MenuRow>& rows, Point point);

}  // namespace velorin
