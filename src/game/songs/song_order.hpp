#pragma once
// The song list as the player sees it: the songs whose title or author holds
// what was typed, in the chosen order. Rows of the songs screen are positions
// in this list; each names a song of the library.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/difficulty.hpp"
#include "store/settings.hpp"

namespace velorin {

class SongLibrary;

namespace songs {

// What the order and the filter are made from besides the library.
struct OrderChoice {
    std::string_view query;  // as typed
    SongSort sort = SongSort::title;
    Difficulty difficulty = Difficulty::normal;  // of "difficulty" and "best"
};

// The library indices of the songs shown, in order: those whose title or
// author contains the query (case and accents ignored), sorted by
// - title: by title (case and accents ignored, numbers by their value);
// - author: by author, songs without one last, then by title;
// - length: shortest first; difficulty: fewest notes per second at the
//   difficulty first;
// - best: the highest best score in the song's mode at the difficulty
//   first, songs without one last;
// - added: the newest file first.
// Ties keep the library's order.
std::vector<std::size_t> song_order(const SongLibrary& library, const OrderChoice& choice);

// The name of the order as the list says it ("Title", "Best score", …).
std::string_view sort_label(SongSort sort);

// The next order F3 steps to, after "recently added" the title again.
SongSort next_sort(SongSort sort);

// Notes per second of a chart of `notes` over `length` seconds (taken as at
// least 1 s).
float notes_per_second(std::size_t notes, float length);

}  // namespace songs
}  // namespace velorin
