/*
 * Translates SDL's button numbers, axis numbers and raw axis values into the controls' own types.
 * The lookups return nothing where there is no counterpart. Digital buttons map one to one, while
 * the two analog triggers go from raw value through axis_value_from_sdl() to TriggerLatch, which
 * makes button events of them.
 */
#include "controls/sdl_gamepad_events.hpp"

#include <algorithm>

namespace velorin {

// gamepad_axis_from_sdl() casts the number directly, so both enumerations must agree; these check
// the first and last axis of the range it accepts.
static_assert(static_cast<int>(GamepadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX);
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

std::optional<GamepadButton> gamepad_button_from_sdl(int button) {
    using B = GamepadButton;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return B::South;
        case SDL_CONTROLLER_BUTTON_B:
            return B::East;
        case SDL_CONTROLLER_BUTTON_X:
            return B::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return B::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return B::Select;
        case SDL_CONTROLLER_BUTTON_START:
            return B::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return B::LeftThumb;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return B::RightThumb;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return B::LeftTrigger;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return B::RightTrigger;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return B::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return B::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return B::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return B::DPadRight;
        default:
            return std::nullopt;
    }
}

// The inverse of gamepad_button_from_sdl() for the 14 digital buttons. For the two triggers it
// returns nothing and sdl_trigger_of() has the answer, so each GamepadButton is found by exactly
// one of the two.
std::optional<SDL_GameControllerButton> sdl_button_of(GamepadButton button) {
    using B = GamepadButton;
    switch (button) {
        case B::South:
            return SDL_CONTROLLER_BUTTON_A;
        case B::East:
            return SDL_CONTROLLER_BUTTON_B;
        case B::West:
            return SDL_CONTROLLER_BUTTON_X;
        case B::North:
            return SDL_CONTROLLER_BUTTON_Y;
        case B::LeftTrigger:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case B::RightTrigger:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case B::LeftTrigger2:
            return std::nullopt;
        case B::RightTrigger2:
            return std::nullopt;
        case B::DPadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case B::DPadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case B::DPadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case B::DPadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case B::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case B::Select:
            return SDL_CONTROLLER_BUTTON_BACK;
        case B::LeftThumb:
            return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case B::RightThumb:
            return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    }
    return std::nullopt;
}

std::optional<SDL_GameControllerAxis> sdl_trigger_of(GamepadButton button) {
    if (button == GamepadButton::LeftTrigger2) return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    if (button == GamepadButton::RightTrigger2) return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    return std::nullopt;
}

std::optional<GamepadAxis> gamepad_axis_from_sdl(int axis) {
    // The upper limit also keeps SDL's axis count, 6, from being cast to DPadX, which has that
    // number here.
    if (axis < SDL_CONTROLLER_AXIS_LEFTX || axis > SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return std::nullopt;
    return static_cast<GamepadAxis>(axis);
}

float axis_value_from_sdl(Sint16 value) {
    // Dividing by 32767 makes full positive travel exactly 1, but -32768 would come out slightly
    // below -1, hence the clamp.
    return std::max(static_cast<float>(value) / 32767.0f, -1.0f);
}

// Reports only crossings of the threshold: the values 0.2, 0.6, 0.8, 0.4 give nothing, a press,
// nothing, a release. The id is just copied into the event and does not select any state, so
// sharing a latch between gamepads would mix up their triggers.
std::optional<GamepadEvent> TriggerLatch::update(GamepadId id, GamepadAxis axis, float value) {
    bool* held = nullptr;
    GamepadButton button{};
    if (axis == GamepadAxis::TriggerLeft) {
        held = &left_;
        button = GamepadButton::LeftTrigger2;
    } else if (axis == GamepadAxis::TriggerRight) {
        held = &right_;
        button = GamepadButton::RightTrigger2;
    } else {
        return std::nullopt;
    }
    const bool now = value >= trigger_press_threshold;
    // Without this, each small movement of a pulled trigger would count as a new press.
    if (now == *held) return std::nullopt;
    *held = now;
    if (now) return GamepadButtonDown{id, button};
    return GamepadButtonUp{id, button};
}

}  // namespace velorin
