/*
 * Builds the default bindings as a list of sources per action, with several keys and gamepad
 * buttons serving the same action. One button may serve two actions: South is both lane 1 and
 * Confirm, so a press shows up under each, and the caller decides by the action it asks for.
 */
#include "controls/presets.hpp"

namespace velorin {
namespace {

// Ties a button to slot 0. Slots move down on a disconnection, so when the first gamepad leaves,
// the next one takes over these bindings.
GamepadSource pad(GamepadButton button) {
    return GamepadSource{.slot = 0, .button = button};
}

}  // namespace

Bindings default_bindings() {
    using B = GamepadButton;
    Bindings b;
    // On the gamepad the outer lanes 0 and 3 use the shoulders and the inner lanes 1 and 2 the
    // analog triggers, LeftTrigger2 and RightTrigger2.
    b.button(Action::of_lane(0), Key::KeyD)
        .button(Action::of_lane(0), pad(B::DPadLeft))
        .button(Action::of_lane(0), pad(B::West))
        .button(Action::of_lane(0), pad(B::LeftTrigger));
    b.button(Action::of_lane(1), Key::KeyF)
        .button(Action::of_lane(1), pad(B::DPadDown))
        .button(Action::of_lane(1), pad(B::South))
        .button(Action::of_lane(1), pad(B::LeftTrigger2));
    b.button(Action::of_lane(2), Key::KeyJ)
        .button(Action::of_lane(2), pad(B::DPadUp))
        .button(Action::of_lane(2), pad(B::North))
        .button(Action::of_lane(2), pad(B::RightTrigger2));
    b.button(Action::of_lane(3), Key::KeyK)
        .button(Action::of_lane(3), pad(B::DPadRight))
        .button(Action::of_lane(3), pad(B::East))
        .button(Action::of_lane(3), pad(B::RightTrigger));
    b.button(Action::Up, Key::ArrowUp)
        .button(Action::Up, Key::KeyW)
        .button(Action::Up, pad(B::DPadUp));
    b.button(Action::Down, Key::ArrowDown)
        .button(Action::Down, Key::KeyS)
        .button(Action::Down, pad(B::DPadDown));
    b.button(Action::Left, Key::ArrowLeft)
        .button(Action::Left, Key::KeyA)
        .button(Action::Left, pad(B::DPadLeft));
    b.button(Action::Right, Key::ArrowRight).button(Action::Right, pad(B::DPadRight));
    b.button(Action::Confirm, Key::Enter)
        .button(Action::Confirm, Key::NumpadEnter)
        .button(Action::Confirm, Key::Space)
        .button(Action::Confirm, pad(B::South));
    b.button(Action::Back, Key::Escape)
        .button(Action::Back, Key::Backspace)
        .button(Action::Back, pad(B::East));
    b.button(Action::Pause, Key::Escape)
        .button(Action::Pause, Key::KeyP)
        .button(Action::Pause, pad(B::Start));
    return b;
}

}  // namespace velorin
