#include "game/play/clock.hpp"

namespace velorin {

SongClock SongClock::start(float lead_in) {
    SongClock c;
    c.clock = -lead_in;
    return c;
}

bool SongClock::tick(bool with_audio, float lead_in) {
    elapsed += step_seconds;
    if (!with_audio || audio_started || elapsed < lead_in) return false;
    audio_started = true;
    return true;
}

void SongClock::advance(std::optional<float> position, float note_offset_ms) {
    clock += step_seconds;
    if (audio_started && position && *position > 0) {
        clock += (note_offset_ms / 1000.0f + *position - clock) * 0.15f;
    }
}

}  // namespace velorin
