#pragma once
// The known gamepads in the order they were first seen; a gamepad's slot is
// its position in that list, so a disconnection moves later gamepads down.
#include <bitset>
#include <cstddef>
#include <span>
#include <vector>

#include "controls/gamepad.hpp"

namespace velorin {

using GamepadButtons = std::bitset<gamepad_button_count>;

struct GamepadState {
    GamepadId id = 0;
    GamepadButtons pressed;    // since the last end_frame
    GamepadButtons released;   // since the last end_frame
    GamepadButtons axis_held;  // d-pad buttons held through the d-pad axes
};

// An axis value at or beyond this (towards either end) holds the d-pad button
// of that direction.
inline constexpr float dpad_axis_threshold = 0.5f;

class GamepadSlots {
  public:
    // Applies one library event: button presses and releases of a known
    // gamepad, d-pad axis changes, connections of unknown gamepads and
    // disconnections. Events of unknown gamepads are ignored.
    void apply(const GamepadEvent& event);

    // Appends every gamepad in `connected` that is not known yet.
    void adopt(std::span<const GamepadId> connected);

    // The gamepad in slot `slot`, or null when the slot is empty.
    const GamepadState* slot(std::size_t slot) const;
    std::size_t size() const { return states_.size(); }

    // Forgets the pressed and released sets.
    void end_frame();
    // Forgets the pressed and released sets and the axis-held buttons, without releases.
    void release_all();
    // Forgets every gamepad.
    void clear() { states_.clear(); }

  private:
    GamepadState* find(GamepadId id);
    void add(GamepadId id);  // appends an unknown gamepad
    void hold_through_axis(GamepadState& state, GamepadButton button, bool held);

    std::vector<GamepadState> states_;
};

}  // namespace velorin
