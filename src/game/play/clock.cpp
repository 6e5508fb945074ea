/*
 * Counts steps to decide when the audio starts, and draws the clock towards the player's position.
 */
#include "game/play/clock.hpp"

namespace velorin {

SongClock SongClock::start(float lead_in) {
    SongClock c;
    c.clock = -static_cast<double>(lead_in);
    return c;
}

bool SongClock::tick(bool with_audio, float lead_in) {
    ++steps;
    if (!with_audio || audio_started || elapsed() < static_cast<double>(lead_in)) return false;
    audio_started = true;
    return true;
}

void SongClock::advance(std::optional<double> position, float note_offset_ms) {
    clock += step_seconds;
    if (!audio_started || free_running || !position || *position <= 0) return;
    const double p = *position;
    if (p < followed - jump_back_seconds) {
        free_running = true;
        return;
    }
    if (p <= followed) return;  // standing still: the music is over or stalled
    followed = p;
    // Closes 15% of the gap: at clock 10.00, with position 10.13 and an offset of 30 ms, the
    // target is 10.10 and the clock becomes 10.015.
    clock += (p - static_cast<double>(note_offset_ms) / 1000.0 - clock) * 0.15;
}

}  // namespace velorin
