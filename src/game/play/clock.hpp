#pragma once
// The song clock of a run, advanced by the game in fixed steps of 1/60 s.
// Without audio it simply runs; with audio the song is started once the lead-in
// has elapsed and the clock is then pulled towards the player's position.
#include <optional>

namespace velorin {

inline constexpr float step_seconds = 1.0f / 60.0f;

struct SongClock {
    float clock = 0;    // song time in seconds (negative during the lead-in)
    float elapsed = 0;  // time since the run started
    bool audio_started = false;

    static SongClock start(float lead_in);

    // Adds one step to the elapsed time. With audio, returns true exactly once:
    // in the step in which the elapsed time reaches the lead-in and the song is
    // to be started.
    bool tick(bool with_audio, float lead_in);

    // Advances the clock by one step. `position` is the player's position in
    // seconds while the song plays; a position above 0 pulls the clock towards
    // position + the note offset.
    void advance(std::optional<float> position, float note_offset_ms);
};

}  // namespace velorin
