#include "game/piano/keyboard.hpp"

#include <array>
#include <utility>

namespace velorin {

namespace {

// The letter rows interleave in a zig-zag: the middle row plays keys 0, 3, 6, …,
// the bottom row and the digit row 1, 4, 7, …, the top row 2, 5, 8, …
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 40> layout{{
    {"KeyA", 0},    {"KeyZ", 1},       {"Digit2", 1},  {"KeyW", 2},    {"KeyS", 3},
    {"KeyX", 4},    {"Digit3", 4},     {"KeyE", 5},    {"KeyD", 6},    {"KeyC", 7},
    {"Digit4", 7},  {"KeyR", 8},       {"KeyF", 9},    {"KeyV", 10},   {"Digit5", 10},
    {"KeyT", 11},   {"KeyG", 12},      {"KeyB", 13},   {"Digit6", 13}, {"KeyY", 14},
    {"KeyH", 15},   {"KeyN", 16},      {"Digit7", 16}, {"KeyU", 17},   {"KeyJ", 18},
    {"KeyM", 19},   {"Digit8", 19},    {"KeyI", 20},   {"KeyK", 21},   {"Comma", 22},
    {"Digit9", 22}, {"KeyO", 23},      {"KeyL", 24},   {"Period", 25}, {"Digit0", 25},
    {"KeyP", 26},   {"Semicolon", 27}, {"Slash", 28},  {"Minus", 28},  {"BracketLeft", 29},
}};

}  // namespace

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
        const float half = black_width / (2.0f * whites);
        return {edge - half, edge + half};
    }
    return {edge, static_cast<float>(whites_below(key) + 1) / whites};
}

std::optional<std::uint32_t> step_of(std::string_view code) {
    for (const auto& [name, key] : layout) {
        if (name == code) return key;
    }
    return std::nullopt;
}

bool claims(std::string_view code) {
    return step_of(code).has_value();
}

}  // namespace velorin
