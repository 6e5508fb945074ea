#pragma once
// Keys by their saved code names and as the player reads them.
#include <optional>
#include <string>
#include <string_view>

#include "controls/key.hpp"

namespace velorin {

// The key of a code name ("KeyD", "ArrowUp"); none for a name no key has,
// and for "Unknown", which stands for many keys.
std::optional<Key> key_from_name(std::string_view name);

// What a key is called on the screen: "D", "7", "Space", "Left Shift", "Num 4".
std::string key_label(Key key);

}  // namespace velorin
