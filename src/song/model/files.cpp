/*
 * Judges a file name by its extension alone, without opening the file.
 */
#include "song/model/files.hpp"

#include <array>

namespace velorin {

bool is_audio_filename(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    // "a.b.WAV" gives "WAV"; a name ending in a dot gives an empty extension, which matches
    // nothing.
    const std::string_view ext = name.substr(dot + 1);
    static constexpr std::array<std::string_view, 4> kKnown{"wav", "ogg", "mp3", "flac"};
    for (std::string_view known : kKnown) {
        // Equal sizes keep known[i] in range below.
        if (known.size() != ext.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < ext.size(); ++i) {
            char c = ext[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != known[i]) same = false;
        }
        if (same) return true;
    }
    return false;
}

}  // namespace velorin
