#pragma once
// One row of the song list as `velorin-track songs` prints it: file name,
// title, mode, source, format, notes and length (seconds, three decimals),
// separated by tabs. Names and titles come from files: control characters in
// them are written as escapes, so a row always has its seven fields and one
// line break at its end.
#include <string>

#include "game/songs/library.hpp"

namespace velorin::songs {

std::string listing_row(const Listing& listing);

}  // namespace velorin::songs
