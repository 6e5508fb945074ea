#pragma once
// The game's actions that bindings map inputs to. They live with the controls
// so that bindings can name them; the game decides what each one does.
#include <compare>
#include <cstdint>

namespace velorin {

inline constexpr int lane_count = 4;

struct Action {
    // Practice opens the songs screen's practice panel.
    enum Kind : std::uint8_t { Lane, Up, Down, Left, Right, Confirm, Back, Pause, Practice };

    Kind kind = Lane;
    std::uint8_t lane = 0;  // 0..3 for Lane, 0 otherwise

    constexpr Action(Kind k) : kind(k) {}
    // The action of one lane, 0..3 from the left.
    static constexpr Action of_lane(int lane) {
        Action action(Lane);
        action.lane = static_cast<std::uint8_t>(lane);
        return action;
    }

    friend constexpr auto operator<=>(const Action&, const Action&) = default;
};

}  // namespace velorin
