/*
 * Computes the rectangles of a screen's visible rows from its shape alone, keeping no state.
 * Positions are set in units of a 1280 by 720 layout and multiplied by one scale to give window
 * pixels. menu_rows picks the rows to show and lays them out as a column or a strip of slots; the
 * two lookups then search that result, so hits match what was laid out.
 */
#include "game/menu/rows.hpp"

#include <algorithm>

namespace velorin {
namespace {

constexpr float row_width = 520;
constexpr float row_height = 46;
constexpr float slot_size = 116;   // a character's square slot
constexpr float slot_pitch = 150;  // from one slot to the next
constexpr float slot_gap = slot_pitch - slot_size;
// Slots shrink down to this to fit the window; beyond it the strip scrolls.
constexpr float min_slot_scale = 0.6f;
// Under the calibration's mark and its texts.
constexpr float calibration_top = 430;

// Stacks count rows from top, centred across the window. y counts from the first one shown while
// index starts at first, so a scrolled list still reports menu rows.
std::vector<MenuRow> column(const MenuShape& shape, float top, std::size_t first, std::size_t count,
                            float s) {
    std::vector<MenuRow> rows;
    const float w = row_width * s;
    const float x = (shape.width - w) / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const float y = (top + row_height * static_cast<float>(i)) * s;
        rows.push_back({first + i, {x, y, w, row_height * s}});
    }
    return rows;
}

std::vector<MenuRow> character_slots(const MenuShape& shape, float s) {
    std::vector<MenuRow> rows;
    if (shape.rows == 0) return rows;
    const std::size_t shown = std::min(shape.rows, character_slots_that_fit(shape.width / s));
    // The strip scrolls to keep the cursor in its middle.
    std::size_t first = 0;
    if (shown < shape.rows) {
        // With 20 characters and 13 shown, cursor 10 gives first = 10 - 6 = 4; cursor 19 gives 13,
        // held to 20 - 13 = 7 so the strip ends on the last character.
        first = shape.cursor > shown / 2 ? shape.cursor - shown / 2 : 0;
        first = std::min(first, shape.rows - shown);
    }
    // The last slot has no gap after it: three slots span 150 * 3 - 34 = 416.
    const float span = slot_pitch * static_cast<float>(shown) - slot_gap;
    // A strip that scrolls keeps room at its ends for the arrows beside it.
    const float margin = shown < shape.rows ? 160.0f : 80.0f;
    const float m = std::min((shape.width / s - margin) / span, 1.0f);
    const float size = slot_size * m * s;
    const float left = (shape.width - span * m * s) / 2;
    // Shrunken slots move down by half the lost height, which keeps their centres on one line.
    const float y = 500 * s + (slot_size * s - size) / 2;
    for (std::size_t i = 0; i < shown; ++i) {
        const float x = left + slot_pitch * m * s * static_cast<float>(i);
        rows.push_back({first + i, {x, y, size, size}});
    }
    return rows;
}

}  // namespace

std::size_t character_slots_that_fit(float width) {
    const float room = width - 80;
    const float pitch = slot_pitch * min_slot_scale;
    // The gap is added because the last slot needs none: at width 1280, (1200 + 20.4) / 90 is
    // about 13.6, so 13 fit. The floor of 1 comes before the cast, as a negative float can't be
    // converted to an unsigned count.
    const auto fit =
        static_cast<std::size_t>(std::max((room + slot_gap * min_slot_scale) / pitch, 1.0f));
    return std::clamp<std::size_t>(fit, 1, max_character_slots);
}

std::size_t first_visible_row(std::size_t cursor, std::size_t count, std::size_t visible) {
    // Also keeps count - visible below from wrapping. With 20 rows and 6 visible, cursor 10 starts
    // at 7 and cursor 19 at 14.
    if (count <= visible) return 0;
    const std::size_t from = cursor > 3 ? cursor - 3 : 0;
    return std::min(from, count - visible);
}

std::size_t first_visible_song(std::size_t cursor, std::size_t count) {
    return first_visible_row(cursor, count, visible_song_rows);
}

std::vector<MenuRow> menu_rows(const MenuShape& shape) {
    const float s = std::min(shape.width / 1280, shape.height / 720);
    // Written this way round to turn away a NaN scale too, before anything divides by it.
    if (!(s > 0)) return {};
    // Pause and settings rows sit around the middle of the window, never above 150.
    const auto centred = [&](std::size_t rows) {
        // 23 is half a row's height, so this centres the block and then lowers it by 50: seven
        // rows in a 720-high window start at 360 - 161 + 50 = 249.
        return std::max(shape.height / s / 2 - 23 * static_cast<float>(rows) + 50, 150.0f);
    };
    switch (shape.screen) {
        case Screen::Title:
            return column(shape, 300, 0, shape.rows, s);
        case Screen::Songs: {
            const std::size_t first = first_visible_song(shape.cursor, shape.rows);
            const std::size_t count = std::min(shape.rows - first, visible_song_rows);
            return column(shape, 215, first, count, s);
        }
        case Screen::Results:
            return column(shape, 486, 0, shape.rows, s);
        case Screen::Pause:
        case Screen::Keys:
            return column(shape, centred(shape.rows), 0, shape.rows, s);
        case Screen::Settings: {
            const std::size_t first =
                first_visible_row(shape.cursor, shape.rows, visible_settings_rows);
            const std::size_t count = std::min(shape.rows - first, visible_settings_rows);
            // Centred by the rows shown, not by the whole list.
            return column(shape, centred(count), first, count, s);
        }
        case Screen::Characters:
            return character_slots(shape, s);
        case Screen::Calibration:
            return column(shape, calibration_top, 0, shape.rows, s);
        case Screen::Loading:
        case Screen::Play:
            return {};
    }
    return {};
}

std::optional<std::size_t> row_at(const std::vector<MenuRow>& rows, Point point) {
    for (const MenuRow& row : rows)
        if (row.rect.contains(point)) return row.index;
    return std::nullopt;
}

std::optional<std::size_t> drawn_row_at(const std::vector<MenuRow>& rows, Point point) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rect.contains(point)) return i;
    return std::nullopt;
}

}  // namespace velorin
