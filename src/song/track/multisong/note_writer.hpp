#pragma once
// Writing one note line (and its indented curve lines) of a motif.
#include <string>

#include "song/note/note.hpp"

namespace velorin::multisong {

// "{sound} {start} {pitch} {duration}" (without the sound when `with_sound`
// is false) and the note options, then "  pitch ..." / "  volume ..." lines
// for curves that are not a single ramp.
void write_note(std::string& out, const Note& note, bool with_sound);

}  // namespace velorin::multisong
