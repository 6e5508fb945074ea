#pragma once
// The game controller's buttons and axes in the controls' terms. The analog
// triggers are axes to the library and buttons to the controls.
#include <SDL2/SDL_gamecontroller.h>

#include <optional>

#include "controls/gamepad.hpp"

namespace velorin {

// A trigger pulled this far (of its full travel) is held.
inline constexpr float trigger_press_threshold = 0.5f;

// The button of the same role; nothing for the guide, misc, paddle and
// touchpad buttons, which the game ignores.
std::optional<GamepadButton> gamepad_button_from_sdl(int button);
// The library's button for a button; nothing for the two triggers, which are axes.
std::optional<SDL_GameControllerButton> sdl_button_of(GamepadButton button);
// The trigger axis read as the button, if `button` is one of the two triggers.
std::optional<SDL_GameControllerAxis> sdl_trigger_of(GamepadButton button);

std::optional<GamepadAxis> gamepad_axis_from_sdl(int axis);
// -32768..32767 to -1..1.
float axis_value_from_sdl(Sint16 value);

// Turns trigger travel into button presses and releases, one gamepad each.
class TriggerLatch {
  public:
    // The press or release that the trigger axis `axis` reaching `value`
    // makes; nothing for other axes or when the trigger stays as it was.
    std::optional<GamepadEvent> update(GamepadId id, GamepadAxis axis, float value);

  private:
    bool left_ = false;
    bool right_ = false;
};

}  // namespace velorin
