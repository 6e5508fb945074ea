#pragma once
// One MIDI track's events turned into song notes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "song/model/note.hpp"
#include "song/track/midi/smf.hpp"
#include "song/track/midi/tempo_map.hpp"

namespace velorin {

struct WalkedTrack {
    std::optional<std::string> name;  // first non-empty track or instrument name, trimmed
    std::vector<Note> notes;          // sorted by start (stable)
};

class OpenNotes;

// Pairs note-ons with note-offs (the earliest open note of the channel and
// key closes first; notes still open close at the track's last tick),
// follows program changes, pitch bends, volume, expression and pan per
// channel, holds notes released under the sustain pedal until it lifts (or
// their key is struck again), and appends the track's set-tempo events to
// `tempo_changes`.
// One walker serves every track of a file, so its per-key state is set up once.
class TrackWalker {
  public:
    TrackWalker();
    ~TrackWalker();
    WalkedTrack walk(const MidiTrack& track, std::uint16_t ticks_per_quarter,
                     std::vector<MidiTempoChange>& tempo_changes);

  private:
    std::unique_ptr<OpenNotes> open_;
};

// A name event's bytes as one line of UTF-8: bytes that are not UTF-8 are
// taken as Latin-1, control characters become spaces, and the ends are trimmed.
std::string clean_track_name(std::string_view bytes);

}  // namespace velorin
