#pragma once
#include <string>
#include <string_view>

#include "store/difficulty.hpp"

namespace velorin {

// The key a song's best score is kept under: the file name, with "#piano"
// appended for a piano run and "#easy" or "#hard" for a run at that
// difficulty. A normal run's key is the plain file name (or "#piano"), so the
// scores saved before there were bests per difficulty read as normal bests.
inline std::string score_key(std::string_view file_name, bool piano,
                             Difficulty difficulty = Difficulty::normal) {
    std::string key(file_name);
    if (piano) key += "#piano";
    if (difficulty != Difficulty::normal) {
        key += '#';
        key += difficulty_name(difficulty);
    }
    return key;
}

}  // namespace velorin
