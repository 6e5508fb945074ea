#pragma once
#include <string>
#include <string_view>

namespace velorin {

// The key a song's best score is kept under: the file name, with "#piano"
// appended for a piano run.
inline std::string score_key(std::string_view file_name, bool piano) {
    std::string key(file_name);
    if (piano) key += "#piano";
    return key;
}

}  // namespace velorin
