#pragma once
// One note of a MIDI track turned into a song note.
#include <cstdint>
#include <span>
#include <string_view>

#include "song/model/note.hpp"
#include "song/track/midi/controllers.hpp"

namespace velorin {

// A played key: from its note-on to the note-off that closed it.
struct MidiNoteSpan {
    std::uint8_t channel = 0;  // 0..15; 9 is the drum channel
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint8_t program = 0;  // the channel's program when the key was struck
    std::uint64_t start_tick = 0;
    std::uint64_t end_tick = 0;
};

// A pitch-bend event of a channel, in semitones (-2..+2).
struct MidiBend {
    std::uint64_t tick = 0;
    float semitones = 0.0f;
};

// (value - 8192) / 8192 * 2 semitones.
float bend_semitones(std::uint32_t value);

// A note's pitch curve holds at most this many bend points; the steps of a
// note held under a flood of bend events are thinned out evenly, so that it
// stays a bounded amount of work.
inline constexpr std::size_t kMaxBendPointsPerNote = 1024;

// Builds the note. `track_sound` is the built-in sound the track's name
// selects (empty when none); `bends` are the channel's bends in the order
// received (ticks never decrease); `controls` the channel's volume,
// expression and pan. The volume is the velocity's (v/127) times the
// controllers' gain times the sound's balance, so that equal velocity and
// channel volume sound equally loud whatever the sound.
Note build_note(const MidiNoteSpan& span, std::string_view track_sound,
                std::span<const MidiBend> bends, std::uint16_t ticks_per_quarter,
                const ChannelControls& controls = {});

}  // namespace velorin
