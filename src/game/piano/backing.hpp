#pragma once
// What a piano run's backing keeps of the melody the player plays. With the
// melody left out, what is heard of it is what the keys play, so a wrong or
// missed note is heard as such.
#include <string_view>

#include "store/settings.hpp"

namespace velorin {

struct SongProgram;

// The gain of the Lead layer in a quiet backing: −12 dB, a guide to play along.
inline constexpr float quiet_melody_gain = 0.25118864f;

// Changes the program into the backing of a piano run: `off` takes the Lead
// layer out of every song that plays it (each keeps its length), `quiet`
// plays it at −12 dB, `on` leaves the program as it is.
void shape_backing(SongProgram& program, MelodyInBacking melody);

// The part of the render key that tells the backings apart ("" for `on`,
// which renders the song as it is written).
std::string_view backing_key(MelodyInBacking melody);

}  // namespace velorin
