#pragma once
// The channel controllers a converted note honours: channel volume and
// expression become its volume (and a volume curve when they change while it
// sounds), pan its pan. The sustain pedal is followed by the track walk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "song/model/wave_point.hpp"

namespace velorin {

// A controller's value from its tick on.
struct ControlStep {
    std::uint64_t tick = 0;
    std::uint8_t value = 0;
};

// One channel's controllers as received, each list in tick order.
struct ChannelControls {
    std::vector<ControlStep> volume;      // channel volume, 100 until the first
    std::vector<ControlStep> expression;  // expression, 127 until the first
    std::vector<ControlStep> pan;         // pan, 64 (centre) until the first
};

inline constexpr std::uint8_t kDefaultChannelVolume = 100;
inline constexpr std::uint8_t kDefaultExpression = 127;
inline constexpr std::uint8_t kCentrePan = 64;

// Volume and expression each follow 40·log10(value/full) dB, as General MIDI
// players do, measured from the defaults: a channel that sets neither plays
// at 1, channel volume 127 at about +4 dB, 50 at -12 dB.
float controller_gain(std::uint8_t volume, std::uint8_t expression);

// 0 is hard left (-1), 64 the centre, 127 hard right (1).
float controller_pan(std::uint8_t value);

// A note's curve holds at most this many volume points; the steps of a note
// held under a flood of controller changes are thinned out evenly.
inline constexpr std::size_t kMaxVolumePointsPerNote = 1024;

// What a channel's controllers make of a note from `start` to `end` tick: a
// controller at the note's own tick is in effect when it starts.
struct NoteControls {
    float gain = 1.0f;  // at the note's start (the loudest it reaches when it starts silent)
    float pan = 0.0f;
    // x = fraction of the note, y = gain relative to `gain`, changing in
    // steps; empty while the gain holds.
    std::vector<WavePoint> volume_curve;
};

NoteControls note_controls(const ChannelControls& controls, std::uint64_t start, std::uint64_t end);

}  // namespace velorin
