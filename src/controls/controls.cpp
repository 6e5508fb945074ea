/*
 * Collects key, mouse and gamepad input into held flags and per-frame press and release flags, and
 * answers what state a source or an action is in. Events go in through handle_key, handle_mouse
 * and update; button() then merges the states of an action's sources, with chords built from two
 * single states. end_frame must follow the reads of a frame, because key and mouse presses and
 * releases stay set until it or release_all clears them.
 */
#include "controls/controls.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace velorin {
namespace {

// A chord is down while both are down, pressed when it becomes complete this
// frame, and released when it breaks this frame: one part went up while the
// other is still down or went up too.
ButtonState chord(const ButtonState& a, const ButtonState& b) {
    ButtonState out;
    out.down = a.down && b.down;
    out.pressed = out.down && (a.pressed || b.pressed);
    // Complete from the later of the two presses.
    if (out.pressed) {
        // A lag counts back from the step, so the smaller one is the later press: with lags 0.012
        // and 0.004 the chord was complete 0.004 s before the step.
        out.press_lag = a.pressed && b.pressed ? std::min(a.press_lag, b.press_lag)
                                               : (a.pressed ? a.press_lag : b.press_lag);
    }
    out.released = (a.released && (b.down || b.released)) || (b.released && (a.down || a.released));
    return out;
}

}  // namespace

template <std::size_t N>
void Controls::Sets<N>::handle(std::size_t index, bool down, float press_lag) {
    if (down) {
        // Runs before the press flag is set, as it tests that flag: a second press in one frame
        // keeps the lag of the first. A repeated down event for a held input changes nothing.
        if (!held[index] && !pressed[index]) lag[index] = press_lag;
        if (!held[index]) pressed.set(index);
        held.set(index);
    } else if (held[index]) {
        // The press flag is left alone, so a tap that starts and ends within one frame still
        // reports both a press and a release.
        held.reset(index);
        released.set(index);
    }
}

template <std::size_t N>
ButtonState Controls::Sets<N>::state(std::size_t index) const {
    // The stored lag outlives end_frame, so it is passed on only while the press flag is set.
    return ButtonState{.down = held[index],
                       .pressed = pressed[index],
                       .released = released[index],
                       .press_lag = pressed[index] ? lag[index] : 0.0f};
}

Controls Controls::without_gamepad() {
    return Controls(nullptr);
}

Controls::Controls(std::unique_ptr<GamepadLibrary> gamepads) : gamepads_(std::move(gamepads)) {}

void Controls::handle_key(Key key, bool pressed, float lag) {
    if (key == Key::Unknown) return;
    keys_.handle(key_index(key), pressed, lag);
}

void Controls::handle_mouse(MouseButton button, bool pressed) {
    mouse_.handle(static_cast<std::size_t>(button), pressed);
}

void Controls::update() {
    if (!gamepads_) return;
    for (const GamepadEvent& event : gamepads_->poll()) slots_.apply(event);
    const auto connected = gamepads_->connected();
    slots_.adopt(connected);
}

ButtonState Controls::key_state(Key key) const {
    if (key == Key::Unknown) return {};
    return keys_.state(key_index(key));
}

ButtonState Controls::mouse_state(MouseButton button) const {
    return mouse_.state(static_cast<std::size_t>(button));
}

ButtonState Controls::gamepad_state(std::size_t slot, GamepadButton button) const {
    const GamepadState* state = slots_.slot(slot);
    if (!state || !gamepads_) return {};
    const auto bit = static_cast<std::size_t>(button);
    // No press_lag is given, so it stays 0 and a gamepad press counts as made at the step itself.
    return ButtonState{.down = gamepads_->held(state->id, button) || state->axis_held[bit],
                       .pressed = state->pressed[bit],
                       .released = state->released[bit]};
}

ButtonState Controls::source(const ButtonSource& source) const {
    return std::visit(
        [this](const auto& s) -> ButtonState {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Key>) {
                return key_state(s);
            } else if constexpr (std::is_same_v<S, GamepadSource>) {
                return gamepad_state(s.slot, s.button);
            } else if constexpr (std::is_same_v<S, MouseButton>) {
                return mouse_state(s);
            } else if constexpr (std::is_same_v<S, KeyChord>) {
                return chord(key_state(s.first), key_state(s.second));
            } else {
                return chord(gamepad_state(s.slot, s.first), gamepad_state(s.slot, s.second));
            }
        },
        source);
}

ButtonState Controls::button(const Bindings& bindings, Action action) const {
    ButtonState out;
    for (const ButtonSource& s : bindings.sources(action)) out |= source(s);
    return out;
}

void Controls::end_frame() {
    keys_.pressed.reset();
    keys_.released.reset();
    mouse_.pressed.reset();
    mouse_.released.reset();
    slots_.end_frame();
}

void Controls::release_all() {
    // Held flags go too, without a release being reported; the next down event counts as a new
    // press.
    keys_ = {};
    mouse_ = {};
    slots_.release_all();
}

}  // namespace velorin
