/*
 * Moves notes off the straight grid. Swing remaps a note's start and end through one beat map,
 * while humanize hashes the note into a key and shifts its start and volume by the offsets drawn
 * from it.
 */
#include "song/expand/groove.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velorin {

std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t hash = 0x811c9dc5u;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Without the rotation, equal pitch and start values would cancel: 4 and 4 would leave just the
// sound's hash.
std::uint32_t note_key(std::string_view sound, float pitch, float start) {
    return fnv1a(sound) ^ rotate16(std::bit_cast<std::uint32_t>(pitch)) ^
           std::bit_cast<std::uint32_t>(start);
}

bool swings(const Swing& swing) {
    return swing.grid > 0.0f && std::isfinite(swing.grid);
}

float swing_beat(float beat, const Swing& swing) {
    const float g = swing.grid;
    const float a = swing.amount;
    if (!swings(swing) || !std::isfinite(beat)) return beat;
    float r = std::fmod(beat, 2.0f * g);
    // fmod keeps the sign of the beat, so a negative beat is shifted into 0 to 2g.
    if (r < 0.0f) r += 2.0f * g;
    // With grid 0.5 and amount 0.2, beat 0.5 moves to 0.6 and beat 0.75 to 0.6 + 0.25 * 0.8 = 0.8.
    const float moved = r < g ? r * (1.0f + a) : g * (1.0f + a) + (r - g) * (1.0f - a);
    return beat - r + moved;
}

void apply_swing(Note& note, const Swing& swing) {
    const float start = swing_beat(note.start, swing);
    // Taken before the start is overwritten, since the end is derived from the unswung start.
    const float end = swing_beat(note.start + note.duration(), swing);
    note.start = start;
    note.set_duration(std::max(end - start, 0.0f));
}

void apply_humanize(Note& note, const Humanize& humanize, float start_before_swing) {
    const HumanizeOffsets offsets =
        humanize.offsets(note_key(note.sound, note.pitch, start_before_swing));
    note.start = std::max(note.start + offsets.time, 0.0f);
    note.volume *= offsets.volume;
}

}  // namespace velorin
