#pragma once
// The keyboard keys the player chose for the four lanes and for Pause, and
// which keys may be chosen at all. Escape always pauses a run and goes back
// in the menus, so it plays no lane; the window keeps F11 (fullscreen), F12
// and Print Screen (screenshots) for itself.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls/action.hpp"
#include "controls/key.hpp"

namespace velorin {

// The lanes are rows 0..3, Pause is row 4.
inline constexpr std::size_t chosen_key_count = lane_count + 1;
inline constexpr std::size_t pause_row = lane_count;

using ChosenKeys = std::array<Key, chosen_key_count>;

// D, F, J, K and Escape.
inline constexpr ChosenKeys default_chosen_keys{Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK,
                                                Key::Escape};

// Why a key cannot be bound to a row; none when it can.
enum class KeyRefusal : std::uint8_t { WindowKey, EscapeOnLane };
std::optional<KeyRefusal> refusal(Key key, std::size_t row);

// The keys of saved code names. Any name that is unknown, used twice or not
// bindable to its row gives the defaults for all five: half a saved choice
// could leave a lane without a key.
ChosenKeys chosen_keys(std::span<const std::string, chosen_key_count> names);

}  // namespace velorin
