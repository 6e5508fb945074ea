#pragma once
// The 30-key piano keyboard (2½ octaves from a C) and the computer keys that
// play it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorin {

inline constexpr std::uint32_t piano_keys = 30;
inline constexpr std::uint32_t white_count = 18;
// The widest keyboard, drawn when a MIDI keyboard plays the whole range of a song.
inline constexpr std::uint32_t max_piano_keys = 88;

// Whether piano key k (0..29, counted from the C at the base) is a black key.
constexpr bool is_black(std::uint32_t key) {
    switch (key % 12) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

// The number of white keys below piano key k.
std::uint32_t whites_below(std::uint32_t key);

// The horizontal span of piano key k as fractions of the width of a keyboard
// of `keys` keys; a black key of relative width `black_width` is centred on
// the border of the white keys it sits between.
struct KeySpan {
    float left = 0;
    float right = 0;
};
KeySpan key_span(std::uint32_t key, float black_width, std::uint32_t keys = piano_keys);

// The piano key played by the physical key named `code` (named as the window
// layer reports it, for example "KeyA", "Digit2", "Comma"), if it belongs to
// the piano.
std::optional<std::uint32_t> step_of(std::string_view code);

// Whether piano mode takes the physical key named `code`.
bool claims(std::string_view code);

}  // namespace velorin
