/*
 * Keeps one GamepadState per known gamepad in a vector whose positions are the slot numbers.
 * Library events add and remove entries or set pressed and released bits in them, and d-pad axis
 * values are turned into the same bits. Edges pile up until end_frame() clears them, so several
 * events of one frame add together.
 */
#include "controls/gamepad_slot.hpp"

#include <algorithm>
#include <type_traits>

namespace velorin {
namespace {

std::size_t bit(GamepadButton button) {
    return static_cast<std::size_t>(button);
}

}  // namespace

// The pointer leads into the vector, so it holds only until a gamepad is added or removed.
GamepadState* GamepadSlots::find(GamepadId id) {
    const auto it = std::ranges::find(states_, id, &GamepadState::id);
    return it == states_.end() ? nullptr : &*it;
}

void GamepadSlots::add(GamepadId id) {
    if (find(id)) return;
    GamepadState state;
    state.id = id;
    states_.push_back(state);
}

// Sets an edge only when the held state changes, as an axis may report many values while pushed.
// On DPadX, 0.6 then 0.9 presses DPadRight once; a jump from there to -1 releases DPadRight and
// presses DPadLeft in one event.
void GamepadSlots::hold_through_axis(GamepadState& state, GamepadButton button, bool held) {
    const std::size_t b = bit(button);
    if (held && !state.axis_held[b]) {
        state.axis_held.set(b);
        state.pressed.set(b);
    } else if (!held && state.axis_held[b]) {
        state.axis_held.reset(b);
        state.released.set(b);
    }
}

void GamepadSlots::apply(const GamepadEvent& event) {
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, GamepadConnected>) {
                add(e.id);
            } else if constexpr (std::is_same_v<E, GamepadDisconnected>) {
                // The gamepad's bits go with it, so a disconnection makes no release.
                std::erase_if(states_, [&](const GamepadState& s) { return s.id == e.id; });
            } else {
                GamepadState* state = find(e.id);
                if (!state) return;
                if constexpr (std::is_same_v<E, GamepadButtonDown>) {
                    state->pressed.set(bit(e.button));
                } else if constexpr (std::is_same_v<E, GamepadButtonUp>) {
                    state->released.set(bit(e.button));
                } else if (e.axis == GamepadAxis::DPadX) {
                    hold_through_axis(*state, GamepadButton::DPadLeft,
                                      e.value <= -dpad_axis_threshold);
                    hold_through_axis(*state, GamepadButton::DPadRight,
                                      e.value >= dpad_axis_threshold);
                } else if (e.axis == GamepadAxis::DPadY) {
                    hold_through_axis(*state, GamepadButton::DPadUp,
                                      e.value >= dpad_axis_threshold);
                    hold_through_axis(*state, GamepadButton::DPadDown,
                                      e.value <= -dpad_axis_threshold);
                }
            }
        },
        event);
}

void GamepadSlots::adopt(std::span<const GamepadId> connected) {
    for (const GamepadId id : connected) {
        add(id);
    }
}

const GamepadState* GamepadSlots::slot(std::size_t slot) const {
    return slot < states_.size() ? &states_[slot] : nullptr;
}

// Leaves axis_held alone: a direction held across frames must stay down without a new axis event.
void GamepadSlots::end_frame() {
    for (GamepadState& state : states_) {
        state.pressed.reset();
        state.released.reset();
    }
}

void GamepadSlots::release_all() {
    for (GamepadState& state : states_) {
        state.pressed.reset();
        state.released.reset();
        // With this cleared, the axis returning to the centre later makes no release.
        state.axis_held.reset();
    }
}

}  // namespace velorin
