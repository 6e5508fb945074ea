// Any text given as a practice speed is read as a speed from 0.25 to 4 or
// refused with its one line; a speed read, applied to a song program and its
// chart, keeps every time finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/practice/speed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto speed = parse_speed(text);
    if (!speed) {
        if (speed.error().display() != "speed must be a number from 0.25 to 4") std::abort();
        return 0;
    }
    if (!(*speed >= min_play_speed && *speed <= max_play_speed)) std::abort();
    Chart chart;
    chart.length = 600;
    chart.notes = {{0, 0, 0}, {1, 300, 2}, {3, 599.9f, 5}};
    const Chart moved = chart_at_speed(chart, *speed);
    for (const ChartNote& note : moved.notes) {
        if (!std::isfinite(note.time) || note.time > moved.length) std::abort();
    }
    return 0;
}
