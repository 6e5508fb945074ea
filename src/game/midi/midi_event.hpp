#pragma once
// What a MIDI keyboard says, as the game hears it: a key going down with its
// velocity, a key going up, and the sustain pedal, each stamped with the
// moment it arrived. Other messages (clock, other controllers, system
// messages) are not the game's business.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace velorin {

using MidiClock = std::chrono::steady_clock;

enum class MidiKind : std::uint8_t { NoteOn, NoteOff, Pedal };

struct MidiEvent {
    MidiKind kind = MidiKind::NoteOn;
    std::uint8_t note = 0;   // 0..127, for NoteOn and NoteOff
    std::uint8_t value = 0;  // the velocity of a NoteOn (1..127), the pedal's position (0..127)
    MidiClock::time_point at{};

    // The pedal holds the voices from this position on.
    static constexpr std::uint8_t pedal_down_from = 64;
    bool pedal_down() const { return kind == MidiKind::Pedal && value >= pedal_down_from; }

    friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

// One complete MIDI message (status byte first, running status already
// resolved by the port): the event it carries, on any channel, or nothing
// for every other message and for bytes that are no valid message. A note-on
// of velocity 0 is a note-off.
std::optional<MidiEvent> decode_midi(std::span<const std::uint8_t> message,
                                     MidiClock::time_point at);

// The pitch of MIDI note n: n − 69, so that pitch 0 is the A above middle C.
constexpr std::int32_t midi_pitch(std::uint8_t note) {
    return static_cast<std::int32_t>(note) - 69;
}

// The gain of a key struck at `velocity` (1..127): (velocity / 64)^k with k
// chosen so that velocity 64 plays at the usual volume (1) and 127 6 dB
// louder; softer strokes fall off in proportion, velocity 32 near −6 dB.
float velocity_gain(std::uint8_t velocity);

}  // namespace velorin
