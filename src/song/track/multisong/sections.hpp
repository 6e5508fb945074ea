#pragma once
// The small song-level entry types (song/model/song_entries.hpp), which the
// track format reads and writes like the others.
#include "song/model/song_entries.hpp"
