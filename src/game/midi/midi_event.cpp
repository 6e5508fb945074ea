/*
 * Decodes raw three-byte MIDI messages into events and turns a key's velocity into a gain.
 */
#include "game/midi/midi_event.hpp"

#include <cmath>

namespace velorin {

namespace {

constexpr std::uint8_t note_off = 0x80;
constexpr std::uint8_t note_on = 0x90;
constexpr std::uint8_t control_change = 0xB0;
constexpr std::uint8_t sustain_controller = 64;

bool data_byte(std::uint8_t byte) {
    return byte < 0x80;
}

}  // namespace

std::optional<MidiEvent> decode_midi(std::span<const std::uint8_t> message,
                                     MidiClock::time_point at) {
    // Data bytes have the top bit clear, so a status byte in their place rejects the message.
    if (message.size() != 3 || !data_byte(message[1]) || !data_byte(message[2]))
        return std::nullopt;
    // The low four bits are the channel: 0x93 becomes 0x90, a note-on.
    const std::uint8_t status = message[0] & 0xF0;
    const std::uint8_t first = message[1];
    const std::uint8_t second = message[2];
    switch (status) {
        case note_on:
            if (second > 0) return MidiEvent{MidiKind::NoteOn, first, second, at};
            return MidiEvent{MidiKind::NoteOff, first, 0, at};
        case note_off:
            return MidiEvent{MidiKind::NoteOff, first, 0, at};
        case control_change:
            if (first == sustain_controller) return MidiEvent{MidiKind::Pedal, 0, second, at};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

float velocity_gain(std::uint8_t velocity) {
    // 10^(6/20) at 127: k = log(10^(6/20)) / log(127/64).
    static const float exponent =
        static_cast<float>((6.0 / 20.0) * std::log(10.0) / std::log(127.0 / 64.0));
    if (velocity == 0) return 0.0f;
    // The exponent comes to about 1.008, so velocity 32 gives 0.5^1.008, about 0.497, and velocity
    // 64 gives exactly 1.
    return std::pow(static_cast<float>(velocity) / 64.0f, exponent);
}

}  // namespace velorin
