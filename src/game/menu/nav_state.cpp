/*
 * Turns button states into one step's menu navigation: each direction has its own Repeat timer,
 * while the other actions pass on their press. Each read advances the timers by dt, so a second
 * call in the same step would make repeats come early.
 */
#include "game/menu/nav_state.hpp"

namespace velorin {
namespace {

// Held times are sums of 1/60 s steps; this keeps 0.38 s from landing one
// step late through rounding.
constexpr double tolerance = 1e-9;

}  // namespace

bool NavState::Repeat::fire(const ButtonState& state, double dt) {
    if (state.pressed) {
        held = 0;
        next = first_repeat;
        return true;
    }
    if (!state.down) {
        held = 0;
        next = first_repeat;
        return false;
    }
    held += dt;
    if (held + tolerance < next) return false;
    // Moving the threshold on, rather than restarting from now, keeps late steps from adding up:
    // repeats fall due at 0.38, 0.49 and 0.60 s.
    next += repeat_every;
    return true;
}

Navigation NavState::read(const Controls& controls, const Bindings& bindings, double dt) {
    auto repeat = [&](std::size_t index, Action action) {
        return directions_[index].fire(controls.button(bindings, action), dt);
    };
    auto press = [&](Action action) { return controls.button(bindings, action).pressed; };
    Navigation nav;
    nav.up = repeat(0, Action::Up);
    nav.down = repeat(1, Action::Down);
    nav.left = repeat(2, Action::Left);
    nav.right = repeat(3, Action::Right);
    nav.left_pressed = press(Action::Left);
    nav.right_pressed = press(Action::Right);
    nav.confirm = press(Action::Confirm);
    nav.back = press(Action::Back);
    nav.pause = press(Action::Pause);
    nav.practice = press(Action::Practice);
    return nav;
}

}  // namespace velorin
