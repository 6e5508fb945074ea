#pragma once
// Finds the phrases a converted MIDI track repeats and turns them into motifs.
#include <cstddef>
#include <string>
#include <vector>

#include "song/model/note.hpp"

namespace velorin {

struct ExtractedMotif {
    std::string name;         // "midi_track{t}_motif{m}"
    std::vector<Note> notes;  // start and pitch relative to the first note; no sound
};

struct MotifExtraction {
    std::vector<ExtractedMotif> motifs;
    std::vector<MotifInstance> instances;  // sorted by start
    std::vector<Note> notes;               // the notes no motif took, in their order
};

// Tracks with fewer or more notes than this are left as plain notes.
inline constexpr std::size_t kMotifMinNotes = 8;
inline constexpr std::size_t kMotifMaxNotes = 1500;

// `notes` sorted by start; `track` is the track's number in the file (from 1).
// Windows of 16 down to 4 notes that recur later (possibly transposed, never
// overlapping) become one motif placed at every occurrence. A window's notes
// must share one sound, since a motif is placed with a single sound.
MotifExtraction extract_motifs(std::vector<Note> notes, std::size_t track);

}  // namespace velorin
