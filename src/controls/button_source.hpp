#pragma once
// What an action can be bound to: a key, a gamepad button, a mouse button, or
// a chord of two keys or of two buttons of one gamepad.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "controls/gamepad.hpp"
#include "controls/key.hpp"

namespace velorin {

enum class MouseButton : std::uint8_t { Left, Middle, Right, Back, Forward };

inline constexpr std::size_t mouse_button_count = 5;

// A button of the gamepad in slot `slot` (slot 0 is the first connected gamepad).
struct GamepadSource {
    std::size_t slot = 0;
    GamepadButton button;
    friend bool operator==(const GamepadSource&, const GamepadSource&) = default;
};

struct KeyChord {
    Key first;
    Key second;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct GamepadChord {
    std::size_t slot = 0;
    GamepadButton first;
    GamepadButton second;
    friend bool operator==(const GamepadChord&, const GamepadChord&) = default;
};

using ButtonSource = std::variant<Key, GamepadSource, MouseButton, KeyChord, GamepadChord>;

// The answer for a source or an action.
struct ButtonState {
    bool down = false;      // held now
    bool pressed = false;   // went down since the last end_frame
    bool released = false;  // went up since the last end_frame
    // Seconds from the earliest new press to the game step that reads it, so
    // a press is judged at the moment of its key, not at the step.
    float press_lag = 0.0f;

    ButtonState& operator|=(const ButtonState& other) {
        if (other.pressed)
            press_lag = pressed ? std::max(press_lag, other.press_lag) : other.press_lag;
        down = down || other.down;
        pressed = pressed || other.pressed;
        released = released || other.released;
        return *this;
    }
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

}  // namespace velorin
