/*
 * Maps a key to the character it adds to the search.
 */
#include "game/songs/song_search.hpp"

namespace velorin::songs {

std::optional<char> typed_char(Key key, bool searching) {
    const std::size_t at = key_index(key);
    // Relies on the key indices of A to Z being consecutive: KeyC is 2 past KeyA and gives 'c'.
    if (at >= key_index(Key::KeyA) && at <= key_index(Key::KeyZ))
        return static_cast<char>('a' + (at - key_index(Key::KeyA)));
    if (at >= key_index(Key::Digit0) && at <= key_index(Key::Digit9))
        return static_cast<char>('0' + (at - key_index(Key::Digit0)));
    if (key == Key::Space && searching) return ' ';
    return std::nullopt;
}

}  // namespace velorin::songs
