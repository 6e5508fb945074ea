/*
 * Builds the complete table of actions and their sources from the player's chosen keys. The
 * defaults take the same route with `default_chosen_keys`, so both share one layout. The chosen
 * keys reach only the lanes and Pause; menu keys and gamepad buttons are fixed. One source may
 * serve several actions, as South does for lane 1 and Confirm.
 */
#include "controls/presets.hpp"

#include <algorithm>

namespace velorin {
namespace {

// Slot 0 is the gamepad seen first among those still known, so later gamepads trigger none of
// these bindings.
GamepadSource pad(GamepadButton button) {
    return GamepadSource{.slot = 0, .button = button};
}

}  // namespace

Bindings default_bindings() {
    return bindings_for(default_chosen_keys);
}

Bindings bindings_for(const ChosenKeys& keys) {
    using B = GamepadButton;
    Bindings b;
    // The index into `keys` is the lane number, so the first `lane_count` entries must stay in
    // lane order.
    b.button(Action::of_lane(0), keys[0])
        .button(Action::of_lane(0), pad(B::DPadLeft))
        .button(Action::of_lane(0), pad(B::West))
        .button(Action::of_lane(0), pad(B::LeftTrigger));
    b.button(Action::of_lane(1), keys[1])
        .button(Action::of_lane(1), pad(B::DPadDown))
        .button(Action::of_lane(1), pad(B::South))
        .button(Action::of_lane(1), pad(B::LeftTrigger2));
    b.button(Action::of_lane(2), keys[2])
        .button(Action::of_lane(2), pad(B::DPadUp))
        .button(Action::of_lane(2), pad(B::North))
        .button(Action::of_lane(2), pad(B::RightTrigger2));
    b.button(Action::of_lane(3), keys[3])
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
    const Key pause = keys[pause_row];
    // Looks through the lane entries alone; the pause key is compared separately below.
    const auto plays_lane = [&](Key key) {
        return std::find(keys.begin(), keys.begin() + lane_count, key) != keys.begin() + lane_count;
    };
    b.button(Action::Pause, pause);
    // The two checks keep a key from being bound to Pause twice. With P chosen for Pause the keys
    // are P and Escape; with F1 chosen and a lane on P they are F1 and Escape; with F1 and no lane
    // on P they are F1, Escape and P.
    if (pause != Key::Escape) b.button(Action::Pause, Key::Escape);
    if (pause != Key::KeyP && !plays_lane(Key::KeyP)) b.button(Action::Pause, Key::KeyP);
    b.button(Action::Pause, pad(B::Start));
    b.button(Action::Practice, Key::Tab).button(Action::Practice, pad(B::North));
    return b;
}

}  // namespace velorin
