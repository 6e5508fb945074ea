#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "song/model/note.hpp"
#include "song/model/tuning.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// Pitch points of a note in Hz over fractions of its total length: every
// point of its pitch curve (offsets from the note's pitch) through the tuning;
// a note of constant pitch gets one point at pitch + detune.
std::vector<WavePoint> frequency_envelope(const Note& note, const Tuning& tuning,
                                          float base_frequency, float detune_steps);

// Lays a list of points `count` times into [0, 1): point x of repetition j
// moves to x/count + j/count. A count of 0 or 1 returns the list.
std::vector<WavePoint> repeat_envelope(std::span<const WavePoint> points, std::uint32_t count);

// Volume points of a note: its volume curve repeated by its repeat count, each
// value times the note's volume and `factor`; [(0, volume*factor)] without a
// curve.
std::vector<WavePoint> volume_envelope(const Note& note, float factor);

}  // namespace velorin
