#pragma once
// Menu navigation read from the bindings once per game step. The four
// directions fire when first pressed and, while held, again after 0.38 s and
// then every 0.11 s; Confirm, Back and Pause fire on their press only.
#include <array>
#include <cstdint>

#include "controls/bindings.hpp"
#include "controls/controls.hpp"

namespace velorin {

struct Navigation {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    // Left and Right on their press only, without the repeats of holding them.
    bool left_pressed = false;
    bool right_pressed = false;
    bool confirm = false;
    bool back = false;
    bool pause = false;
    bool practice = false;  // the songs screen's practice panel
};

class NavState {
  public:
    static constexpr double first_repeat = 0.38;
    static constexpr double repeat_every = 0.11;

    // One step of `dt` seconds.
    Navigation read(const Controls& controls, const Bindings& bindings, double dt);

  private:
    struct Repeat {
        double held = 0;  // seconds since the press
        double next = 0;  // the held time of the next repeat
        bool fire(const ButtonState& state, double dt);
    };

    std::array<Repeat, 4> directions_{};
};

}  // namespace velorin
