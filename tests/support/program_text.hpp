#pragma once
// Song programs built from track text held in the test.
#include <memory>
#include <string>

#include "song/track/multisong/program.hpp"

namespace velorin {

// The program of one in-memory track document named "test.track", with the
// built-in banks for its imports. A text that does not load fails the running
// test with the load error and gives an empty program, so the test goes on to
// report its own checks instead of crashing.
SongProgram program_of(const std::string& text);

// The same, shared, as the player and the audio facade take programs.
std::shared_ptr<const SongProgram> shared_program_of(const std::string& text);

// A song of one sine tone, two seconds long (four beats at 120 bpm).
inline const std::string one_tone_song = R"(# Songs

## main
tempo 120
length 4
layer tone

# Layers

## tone
sine 0 0 4
)";

}  // namespace velorin
