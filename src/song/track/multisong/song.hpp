#pragma once
// A song of a multi-song track as the track format reads and writes it: the
// model (song/model/song.hpp) and the words of its text.
#include <optional>
#include <string_view>

#include "song/model/song.hpp"

namespace velorin {

// Text that reads as a number is a beat, anything else a marker name.
SongPosition song_position(std::string_view text);

// "<", "<=", ">", ">=", "==", "!=".
std::string_view comparison_text(Comparison comparison);
std::optional<Comparison> comparison_from_text(std::string_view text);

}  // namespace velorin
