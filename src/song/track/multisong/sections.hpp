#pragma once
// The small song-level entry types (song/note/song_entries.hpp), which the
// track format reads and writes like the others.
#include "song/note/song_entries.hpp"
