#pragma once
// Note lines of layers and motifs.
#include <string>

#include "song/model/note.hpp"

namespace velorin {

// "{start} {pitch} {duration}" and the note options, then the indented
// pitch and volume curve lines when the curves are not simple ramps; every
// line ends with a line feed. Layers put "{sound} " in front (`with_sound`).
void write_note(std::string& out, const Note& note, bool with_sound);

// "note {index}" and the overridden fields of one placement override.
void append_override(std::string& out, const NoteOverride& change);

}  // namespace velorin
