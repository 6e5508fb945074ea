/*
 * Formats the adjustable settings for display and moves them by one step, with a direction of 1 or
 * -1. The functions hold no state: each takes the current value and returns the new one, held
 * within its limits.
 */
#include "game/menu/setting_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "store/settings.hpp"

namespace velorin {
namespace {

constexpr float volume_step = 0.05f;
constexpr std::int32_t offset_step_ms = 5;

}  // namespace

std::string volume_text(float volume) {
    return fmt::format("{}%", static_cast<long>(std::lround(volume * 100.0f)));
}

std::string offset_text(std::int32_t ms) {
    return fmt::format("{:+} ms", ms);
}

std::string difficulty_text(Difficulty difficulty) {
    std::string name(difficulty_name(difficulty));
    // The shift is right only for a lower-case ASCII first letter.
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

float step_volume(float volume, int direction) {
    const float moved = std::clamp(volume + volume_step * static_cast<float>(direction),
                                   Settings::min_volume, Settings::max_volume);
    // Rounding returns stray values to the grid: 0.52 raised is 0.57, which becomes 0.55. The
    // second clamp catches a product that rounds past a limit.
    return std::clamp(std::round(moved / volume_step) * volume_step, Settings::min_volume,
                      Settings::max_volume);
}

std::int32_t step_offset(std::int32_t ms, int direction) {
    return std::clamp(ms + offset_step_ms * direction, Settings::min_note_offset_ms,
                      Settings::max_note_offset_ms);
}

Difficulty step_difficulty(Difficulty difficulty, int direction) {
    // Relies on easy and hard being the lowest and highest enumerators, with no gaps between.
    const int index =
        std::clamp(static_cast<int>(difficulty) + direction, static_cast<int>(Difficulty::easy),
                   static_cast<int>(Difficulty::hard));
    return static_cast<Difficulty>(index);
}

}  // namespace velorin
