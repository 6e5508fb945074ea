#pragma once
// Typing on the songs screen: letters and digits add to the search, a space
// too once something is typed (before that Space chooses the song).
#include <cstddef>
#include <optional>

#include "controls/key.hpp"

namespace velorin::songs {

// The most characters a search holds; further keys are ignored.
inline constexpr std::size_t max_search_length = 40;

// The character `key` types into the search (letters in lower case, as the
// keys of a US layout name them); none for keys that do not type.
std::optional<char> typed_char(Key key, bool searching);

}  // namespace velorin::songs
