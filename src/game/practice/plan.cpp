/*
 * Turns the chosen bars and speed into seconds, then cuts charts down to that stretch. `plan_of`
 * makes the plan; the two chart functions take it with a chart already at the plan's speed, keep
 * the notes that start inside and shift them by the pass's offset. The passes of a loop share one
 * plan and differ only in that shift.
 */
#include "game/practice/plan.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {
namespace {

// A note this close before the From bar (rounding of its time) still belongs to it.
constexpr double edge = 1e-4;

// Both ends move by the same margin, so a note rounded to just before a bar line belongs to the
// later bar alone and is not played in both.
bool inside(double time, const PracticePlan& plan) {
    return time >= plan.from_seconds - edge && time < plan.to_seconds - edge;
}

}  // namespace

PracticePlan plan_of(const PracticeChoice& choice, const BarGrid& grid) {
    PracticePlan plan;
    plan.speed = choice.speed();
    const std::uint32_t from = std::clamp<std::uint32_t>(choice.from_bar, 1, grid.count());
    // Clamped again because `last_bar` can lie past the grid when the chosen From bar does.
    const std::uint32_t to = std::clamp(choice.last_bar(grid.count()), from, grid.count());
    plan.from_beat = grid.start_beat(from);
    plan.from_seconds = grid.start_seconds(from, plan.speed);
    plan.to_seconds = grid.end_seconds(to, plan.speed);
    plan.ranged = from > 1 || to < grid.count();
    plan.loop = choice.loop;
    plan.no_fail = choice.no_fail;
    if (plan.loop) {
        plan.count_in = grid.bar_seconds(from, plan.speed);
        // Counts the beats between two bar starts: with 4 beats to a bar at 120 bpm the count-in
        // lasts 2 s, with 4 clicks 0.5 s apart.
        plan.clicks = static_cast<std::uint32_t>(std::max(
            1.0,
            std::round(grid.start_beat(std::min(from + 1, grid.count())) - grid.start_beat(from))));
        if (from == grid.count()) plan.clicks = 4;
        plan.click_every = plan.count_in / plan.clicks;
    }
    return plan;
}

Chart pass_chart(const Chart& chart, const PracticePlan& plan, std::uint32_t pass) {
    Chart out = chart;
    out.notes.clear();
    // For a loop from 8 s to 12 s with a 2 s count-in, pass 1 is shifted by 6 s: its notes begin
    // at 14 s, 2 s after pass 0 ends.
    const double offset = plan.pass_offset(pass);
    for (ChartNote note : chart.notes) {
        if (!inside(note.time, plan)) continue;
        note.time = static_cast<float>(note.time + offset);
        out.notes.push_back(note);
    }
    out.length = static_cast<float>(plan.to_seconds + offset);
    return out;
}

PianoChart pass_piano_chart(const PianoChart& chart, const PracticePlan& plan, std::uint32_t pass) {
    PianoChart out = chart;
    out.notes.clear();
    const double offset = plan.pass_offset(pass);
    for (PianoNote note : chart.notes) {
        if (!inside(note.start, plan)) continue;
        note.start = static_cast<float>(note.start + offset);
        // A hold ends with the To bar at the latest.
        note.end = static_cast<float>(std::min<double>(note.end, plan.to_seconds) + offset);
        // Comes after both times are shifted, so that like is compared with like; a note never
        // ends before it starts.
        note.end = std::max(note.end, note.start);
        out.notes.push_back(note);
    }
    out.length = static_cast<float>(plan.to_seconds + offset);
    return out;
}

}  // namespace velorin
