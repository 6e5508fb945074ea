#pragma once
// The song clock of a run, advanced by the game in fixed steps of 1/60 s.
// Without audio it simply runs; with audio the song is started once the lead-in
// has elapsed and the clock is then pulled towards the player's position for
// as long as that position moves forward. Once the music is over (its
// position stands still) or the song went back (a loop, a jump to another
// song) the clock runs freely, so a run always reaches its end.
// Times are kept in double precision so that a long run does not drift.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace velorin {

inline constexpr double step_seconds = 1.0 / 60.0;

struct SongClock {
    // A position this far behind the last one followed is a jump back, not
    // the jitter of one early read.
    static constexpr double jump_back_seconds = 0.05;

    double clock = 0;         // song time in seconds (negative during the lead-in)
    std::uint64_t steps = 0;  // steps since the run started
    bool audio_started = false;
    double followed = 0;        // the last position that pulled the clock
    bool free_running = false;  // the position went back: no more pulls this run

    static SongClock start(float lead_in);

    // The time since the run started.
    double elapsed() const { return static_cast<double>(steps) / 60.0; }

    // Adds one step to the elapsed time. With audio, returns true exactly once:
    // in the step in which the elapsed time reaches the lead-in and the song is
    // to be started.
    bool tick(bool with_audio, float lead_in);

    // Advances the clock by one step. `position` is the player's position in
    // seconds while the song plays; a position above 0 that moved forward
    // pulls the clock towards position − the note offset, so a positive
    // offset makes notes due later (for sound that reaches the ear late).
    void advance(std::optional<double> position, float note_offset_ms);

    // A run that waits for the keys: the clock does not go past `at`.
    void hold_at(double at) { clock = std::min(clock, at); }

    // The clock as the judges take it.
    float now() const { return static_cast<float>(clock); }
};

}  // namespace velorin
