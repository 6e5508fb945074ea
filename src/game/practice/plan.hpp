#pragma once
// Where a practice run lies in the song and how it plays: the speed, the
// song times of its first and last bar, and for a loop the passes that follow
// each other in the run's own time, a bar of count-in clicks before each pass
// after the first.
#include <cstdint>
#include <vector>

#include "game/chart/chart.hpp"
#include "game/piano/piano_chart.hpp"
#include "game/practice/bars.hpp"
#include "game/practice/choice.hpp"

namespace velorin {

struct PracticePlan {
    float speed = 1.0f;
    double from_beat = 0;      // where the music starts, in the song's beats
    double from_seconds = 0;   // song time (at the speed) of the From bar's start
    double to_seconds = 0;     // song time of the To bar's end
    double count_in = 0;       // a loop's count-in before each pass after the first
    double click_every = 0;    // seconds between the count-in's clicks (a beat)
    std::uint32_t clicks = 0;  // clicks of a count-in (the beats of a bar)
    bool ranged = false;       // a part of the song only
    bool loop = false;
    bool no_fail = false;

    // The run time from the start of one pass to the start of the next.
    double pass_length() const { return to_seconds - from_seconds + count_in; }
    // How much later than its song time pass `pass` (from 0) plays in the run.
    double pass_offset(std::uint32_t pass) const { return loop ? pass_length() * pass : 0.0; }
};

// The plan of a song of `grid`'s bars with the player's choices.
PracticePlan plan_of(const PracticeChoice& choice, const BarGrid& grid);

// The notes of a chart (at the plan's speed) inside the plan's bars, moved to
// pass `pass`; its length becomes the end of that pass's last bar.
Chart pass_chart(const Chart& chart, const PracticePlan& plan, std::uint32_t pass);
PianoChart pass_piano_chart(const PianoChart& chart, const PracticePlan& plan, std::uint32_t pass);

}  // namespace velorin
