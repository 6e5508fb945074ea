#pragma once
// Turns the window's SDL events into the inputs the controls take.
#include <SDL2/SDL_events.h>

#include <optional>
#include <variant>

#include "controls/button_source.hpp"
#include "controls/key.hpp"

namespace velorin {

class Controls;

struct KeyInput {
    Key key;
    bool pressed;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};
struct MouseInput {
    MouseButton button;
    bool pressed;
    friend bool operator==(const MouseInput&, const MouseInput&) = default;
};
// The window lost the keyboard focus: keys let go elsewhere never report a release.
struct FocusLost {
    friend bool operator==(const FocusLost&, const FocusLost&) = default;
};

using WindowInput = std::variant<KeyInput, MouseInput, FocusLost>;

// The input of a key, mouse button or focus-loss event; nothing for other events.
std::optional<WindowInput> window_input(const SDL_Event& event);

// Hands one input to the controls: keys and mouse buttons as presses and
// releases, a focus loss as release_all.
void feed(Controls& controls, const WindowInput& input);

}  // namespace velorin
