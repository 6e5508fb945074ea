#pragma once
// Gamepad buttons and axes as the controls see them, the events a gamepad
// library reports, and the library itself as an interface (SDL's game
// controllers in the program, a scripted fake in tests).
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace velorin {

// Numbered by position; the comment names the game controller button of the
// same role where the name differs.
enum class GamepadButton : std::uint8_t {
    South = 0,
    East = 1,
    West = 2,
    North = 3,
    LeftTrigger = 4,    // left shoulder
    RightTrigger = 5,   // right shoulder
    LeftTrigger2 = 6,   // left trigger
    RightTrigger2 = 7,  // right trigger
    DPadUp = 8,
    DPadDown = 9,
    DPadLeft = 10,
    DPadRight = 11,
    Start = 12,
    Select = 13,
    LeftThumb = 14,
    RightThumb = 15,
};

inline constexpr std::size_t gamepad_button_count = 16;

// The game controller axes in the library's numbering, then the two d-pad
// axes of hat-style d-pads reported as axes (values -1..1, up and right
// positive). Only the d-pad axes hold buttons; the sticks are read by nobody.
enum class GamepadAxis : std::uint8_t {
    LeftX = 0,
    LeftY = 1,
    RightX = 2,
    RightY = 3,
    TriggerLeft = 4,
    TriggerRight = 5,
    DPadX = 6,
    DPadY = 7,
};

// The library's identifier of a connected gamepad; it stays the same for as
// long as the gamepad is connected and is never reused for another one.
using GamepadId = std::int32_t;

struct GamepadButtonDown {
    GamepadId id;
    GamepadButton button;
};
struct GamepadButtonUp {
    GamepadId id;
    GamepadButton button;
};
struct GamepadAxisMoved {
    GamepadId id;
    GamepadAxis axis;
    float value;
};
struct GamepadConnected {
    GamepadId id;
};
struct GamepadDisconnected {
    GamepadId id;
};

using GamepadEvent = std::variant<GamepadButtonDown, GamepadButtonUp, GamepadAxisMoved,
                                  GamepadConnected, GamepadDisconnected>;

// What the controls need of a gamepad library. Used by the game thread only.
class GamepadLibrary {
  public:
    virtual ~GamepadLibrary() = default;
    // The events since the previous call, oldest first.
    virtual std::vector<GamepadEvent> poll() = 0;
    // The gamepads connected now.
    virtual std::vector<GamepadId> connected() = 0;
    // Whether `button` is held now on gamepad `id` (false for an unknown id).
    virtual bool held(GamepadId id, GamepadButton button) const = 0;
};

}  // namespace velorin
