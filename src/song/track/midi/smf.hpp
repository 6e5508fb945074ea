#pragma once
// Reader of Standard MIDI Files: the header's timing and, per track, the
// events the song conversion uses (notes, program changes, pitch bends, the
// controllers it honours, tempo and name meta events) with their absolute
// tick positions. Every
// other event is read past and dropped; unknown chunks are skipped.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace velorin {

enum class MidiEventKind : std::uint8_t {
    NoteOff,         // key, velocity
    NoteOn,          // key, velocity (a velocity of 0 is kept as written)
    ProgramChange,   // value = program 0..127
    PitchBend,       // value = 14-bit bend 0..16383, 8192 is the centre
    Controller,      // key = controller number (see `kept_controller`), value = 0..127
    Tempo,           // value = microseconds per quarter note
    TrackName,       // value = index into MidiTrack::texts (meta type 3)
    InstrumentName,  // value = index into MidiTrack::texts (meta type 4)
};

// One event of a MIDI file's track (a live keyboard's are `MidiEvent`).
struct SmfEvent {
    std::uint64_t tick = 0;  // sum of the delta times up to this event
    std::uint32_t value = 0;
    MidiEventKind kind = MidiEventKind::NoteOn;
    std::uint8_t channel = 0;  // 0..15 for channel events
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
};

// The controllers a song honours: channel volume, pan, expression and the
// sustain pedal. Every other controller is dropped while reading.
inline constexpr std::uint8_t kControllerVolume = 7;
inline constexpr std::uint8_t kControllerPan = 10;
inline constexpr std::uint8_t kControllerExpression = 11;
inline constexpr std::uint8_t kControllerSustain = 64;

constexpr bool kept_controller(std::uint8_t number) {
    return number == kControllerVolume || number == kControllerPan ||
           number == kControllerExpression || number == kControllerSustain;
}

struct MidiTrack {
    std::vector<SmfEvent> events;    // in file order, ticks never decrease
    std::vector<std::string> texts;  // payloads of the name meta events
    std::uint64_t end_tick = 0;      // tick of the track's last event of any kind
};

struct MidiTiming {
    bool smpte = false;
    std::uint16_t ticks_per_quarter = 0;  // when not smpte
    std::uint8_t frames_per_second = 0;   // when smpte (24, 25, 29 or 30)
    std::uint8_t ticks_per_frame = 0;     // when smpte
};

struct MidiFile {
    std::uint16_t format = 0;  // 0, 1 or 2
    MidiTiming timing;
    std::vector<MidiTrack> tracks;  // in file order
};

struct MidiParseError {
    std::string message;
    std::string display() const { return message; }
};

// Parses a whole file held in memory. Runs in time linear in the input.
[[nodiscard]] std::expected<MidiFile, MidiParseError> parse_midi(
    std::span<const std::uint8_t> bytes);

}  // namespace velorin
