#pragma once
// The song tempo of a MIDI file's set-tempo events.
#include <cstdint>
#include <vector>

#include "song/model/tempo.hpp"

namespace velorin {

struct MidiTempoChange {
    std::uint64_t tick = 0;
    std::uint32_t micros_per_quarter = 0;
};

// Sorted by tick (stable); a change at the tick of the previous one replaces
// it and a change to the tempo already in force is dropped. No change gives
// 120 bpm, one a constant tempo, more a tempo map that steps from one tempo
// to the next at each change's beat.
SongTempo midi_song_tempo(std::vector<MidiTempoChange> changes, std::uint16_t ticks_per_quarter);

}  // namespace velorin
