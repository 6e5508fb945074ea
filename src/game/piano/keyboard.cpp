/*
 * Places piano keys on a drawn keyboard by counting white keys, and answers what a computer key
 * does by asking a default ComputerKeys.
 */
#include "game/piano/keyboard.hpp"

#include <array>
#include <utility>

#include "game/piano/computer_keys.hpp"

namespace velorin {

std::uint32_t whites_below(std::uint32_t key) {
    std::uint32_t whites = 0;
    for (std::uint32_t k = 0; k < key; ++k) {
        if (!is_black(k)) ++whites;
    }
    return whites;
}

KeySpan key_span(std::uint32_t key, float black_width, std::uint32_t keys) {
    const auto whites = static_cast<float>(whites_below(keys));
    const float edge = static_cast<float>(whites_below(key)) / whites;
    if (is_black(key)) {
        // With 18 whites and a black_width of 0.6, key 1 is centred on 1/18 and reaches 1/60 to
        // each side.
        const float half = black_width / (2.0f * whites);
        return {edge - half, edge + half};
    }
    return {edge, static_cast<float>(whites_below(key) + 1) / whites};
}

// A fresh object each time, so no held key or moved window affects the answer.
std::optional<std::uint32_t> step_of(std::string_view code) {
    // The zig-zag layout is the computer keys' own table.
    return ComputerKeys{}.take(code, true).key;
}

bool claims(std::string_view code) {
    return ComputerKeys{}.take(code, true).taken;
}

}  // namespace velorin
