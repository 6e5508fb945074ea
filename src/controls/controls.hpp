#pragma once
// The held, pressed and released keys, mouse buttons and gamepad buttons of
// one frame, and the state of an action through its bindings. Used by the
// game thread only.
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>

#include "controls/bindings.hpp"
#include "controls/button_source.hpp"
#include "controls/gamepad.hpp"
#include "controls/gamepad_slot.hpp"
#include "controls/key.hpp"

namespace velorin {

// Stick positions within this distance of the centre count as centred.
inline constexpr float stick_dead_zone = 0.15f;

class Controls {
  public:
    // With SDL's game controllers; when they cannot be opened, says so on
    // standard error and works keyboard only.
    static Controls with_gamepads();
    // Keyboard and mouse only.
    static Controls without_gamepad();
    // With the given gamepad library, or keyboard only when it is null.
    explicit Controls(std::unique_ptr<GamepadLibrary> gamepads);

    // One key event from the window. A press of a key already held (system
    // key repeat) is no new press; a release of a key not held is ignored, and
    // so is Key::Unknown, which stands for many physical keys. `lag` is how
    // long before the coming game step the key went down (seconds, 0 when
    // unknown); the first press of a frame keeps its lag.
    void handle_key(Key key, bool pressed, float lag = 0.0f);
    // One mouse button event from the window, by the same rules.
    void handle_mouse(MouseButton button, bool pressed);

    // Takes the gamepad library's events since the previous call and adopts
    // gamepads it reports connected but not yet known. Once per frame.
    void update();

    // The OR of the states of the action's sources; an unbound action is never down.
    ButtonState button(const Bindings& bindings, Action action) const;
    ButtonState source(const ButtonSource& source) const;

    // Forgets the pressed and released sets.
    void end_frame();
    // Forgets everything held, pressed and released without producing
    // releases (a song launch, a lost focus).
    void release_all();

    bool has_gamepads() const { return gamepads_ != nullptr; }
    // The number of known gamepads, so the number of filled slots.
    std::size_t gamepad_count() const { return slots_.size(); }
    float dead_zone() const { return stick_dead_zone; }

  private:
    ButtonState key_state(Key key) const;
    ButtonState mouse_state(MouseButton button) const;
    ButtonState gamepad_state(std::size_t slot, GamepadButton button) const;

    template <std::size_t N>
    struct Sets {
        std::bitset<N> held, pressed, released;
        std::array<float, N> lag{};  // of each new press
        void handle(std::size_t index, bool down, float press_lag = 0.0f);
        ButtonState state(std::size_t index) const;
    };

    Sets<key_count> keys_;
    Sets<mouse_button_count> mouse_;
    std::unique_ptr<GamepadLibrary> gamepads_;
    GamepadSlots slots_;
};

}  // namespace velorin
