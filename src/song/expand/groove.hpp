#pragma once
// The groove step of the expansion: swing moves a layer's notes within pairs
// of grid cells at their song beats; humanize spreads the sound's start and
// volume by a seeded hash.
#include <cstdint>
#include <string_view>

#include "song/model/layer.hpp"
#include "song/model/note.hpp"

namespace velorin {

// 32-bit FNV-1a (offset basis 0x811c9dc5, prime 16777619).
std::uint32_t fnv1a(std::string_view text);
// Swaps the two 16-bit halves.
constexpr std::uint32_t rotate16(std::uint32_t x) {
    return (x << 16) | (x >> 16);
}

// The seed of a note's random offsets: fnv1a(sound) ^ rotate16(bits of the
// pitch) ^ bits of the start. Humanize adds its own seed and salt on top.
std::uint32_t note_key(std::string_view sound, float pitch, float start);

// Whether a layer's swing moves anything (a positive, finite grid).
bool swings(const Swing& swing);

// The swung position of a beat: within each pair of grid cells the first
// cell is stretched by (1 + amount) and the second squeezed by (1 - amount).
// The map never decreases, so the latest end of swung notes is the swung
// latest end.
float swing_beat(float beat, const Swing& swing);

// Moves a note's start and end by the swing and scales its length (and
// every pitch-curve segment) to the swung span.
void apply_swing(Note& note, const Swing& swing);

// Offsets a note's start (never below 0) and scales its volume by the
// humanize spread; `start_before_swing` is the start that seeds the offsets.
void apply_humanize(Note& note, const Humanize& humanize, float start_before_swing);

}  // namespace velorin
