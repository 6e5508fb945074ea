/*
 * Turns settings values into the text shown for them and works out the neighbouring value when one
 * is adjusted. The functions keep no state: each takes the current value and returns a string or
 * the new value, which the caller has to store. `direction` counts steps and carries the sign, so
 * -1 and 1 move by one, and the steppers stop at their limits.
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
    // Expects a lowercase ASCII first letter: 'e' (101) becomes 101 - 97 + 65 = 69, 'E'. An empty
    // name has no first letter to change.
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string key_labels_text(KeyLabels labels) {
    switch (labels) {
        case KeyLabels::letters:
            return "Letters";
        case KeyLabels::notes:
            return "Notes";
        case KeyLabels::off:
            break;
    }
    return "Off";
}

std::string keyboard_layout_text(KeyboardLayout layout) {
    return layout == KeyboardLayout::rows ? "Rows" : "Zig-zag";
}

std::string melody_text(MelodyInBacking melody) {
    switch (melody) {
        case MelodyInBacking::quiet:
            return "Quiet";
        case MelodyInBacking::on:
            return "On";
        case MelodyInBacking::off:
            break;
    }
    return "Off";
}

std::string hit_timing_text(HitTiming timing) {
    switch (timing) {
        case HitTiming::early_late:
            return "Early/late";
        case HitTiming::milliseconds:
            return "Milliseconds";
        case HitTiming::off:
            break;
    }
    return "Off";
}

std::string note_speed_text(float seconds) {
    return fmt::format("{:.1f} s", seconds);
}

float step_note_speed(float seconds, int direction) {
    // Snaps to the 0.1 grid before stepping: 1.44 raised goes to 1.4, then 1.5. The second
    // rounding removes the float error of the addition.
    const float moved = std::round(seconds * 10.0f) / 10.0f + 0.1f * static_cast<float>(direction);
    return std::clamp(std::round(moved * 10.0f) / 10.0f, Settings::min_note_speed,
                      Settings::max_note_speed);
}

float step_volume(float volume, int direction) {
    const float moved = std::clamp(volume + volume_step * static_cast<float>(direction),
                                   Settings::min_volume, Settings::max_volume);
    // Here the step comes before the snap: 0.52 raised is 0.57, or 11.4 steps, which rounds to 11
    // and gives 0.55. The second clamp catches a product that lands just past a limit.
    return std::clamp(std::round(moved / volume_step) * volume_step, Settings::min_volume,
                      Settings::max_volume);
}

std::int32_t step_offset(std::int32_t ms, int direction) {
    return std::clamp(ms + offset_step_ms * direction, Settings::min_note_offset_ms,
                      Settings::max_note_offset_ms);
}

Difficulty step_difficulty(Difficulty difficulty, int direction) {
    // Clamping the number before the cast keeps the result a real difficulty.
    const int index =
        std::clamp(static_cast<int>(difficulty) + direction, static_cast<int>(Difficulty::easy),
                   static_cast<int>(Difficulty::hard));
    return static_cast<Difficulty>(index);
}

}  // namespace velorin
