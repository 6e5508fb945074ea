#pragma once
// The song clock of a run, advanced by the game in fixed steps of 1/60 s.
// Without audio it simply runs; with audio the song is started once the lead-in
// has elapsed and the clock is then pulled towards the player's position.
// Times are kept in double precision so that a long run does not drift.
#include <cstdint>
#include <optional>

namespace velorin {

inline constexpr double step_seconds = 1.0 / 60.0;

struct SongClock {
    double clock = 0;         // song time in seconds (negative during the lead-in)
    std::uint64_t steps = 0;  // steps since the run started
    bool audio_started = false;

    static SongClock start(float lead_in);

    // The time since the run started.
    double elapsed() const { return static_cast<double>(steps) / 60.0; }

    // Adds one step to the elapsed time. With audio, returns true exactly once:
    // in the step in which the elapsed time reaches the lead-in and the song is
    // to be started.
    bool tick(bool with_audio, float lead_in);

    // Advances the clock by one step. `position` is the player's position in
    // seconds while the song plays; a position above 0 pulls the clock towards
    // position + the note offset.
    void advance(std::optional<double> position, float note_offset_ms);

    // The clock as the judges take it.
    float now() const { return static_cast<float>(clock); }
};

}  // namespace velorin
