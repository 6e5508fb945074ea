/*
 * Turns five saved key names into one key per row, checking each against its row and the rows
 * before it, and falls back to the full default set at the first bad one.
 */
#include "controls/chosen_keys.hpp"

#include <algorithm>

#include "controls/key_label.hpp"

namespace velorin {

std::optional<KeyRefusal> refusal(Key key, std::size_t row) {
    if (key == Key::Unknown || key == Key::F11 || key == Key::F12 || key == Key::PrintScreen)
        return KeyRefusal::WindowKey;
    if (key == Key::Escape && row != pause_row) return KeyRefusal::EscapeOnLane;
    return std::nullopt;
}

ChosenKeys chosen_keys(std::span<const std::string, chosen_key_count> names) {
    ChosenKeys keys{};
    for (std::size_t row = 0; row < chosen_key_count; ++row) {
        const auto key = key_from_name(names[row]);
        if (!key || refusal(*key, row)) return default_chosen_keys;
        // Only the filled rows are searched, since the later ones still hold the zero value of Key
        // and not a choice.
        if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(row), *key) !=
            keys.begin() + static_cast<std::ptrdiff_t>(row))
            return default_chosen_keys;
        keys[row] = *key;
    }
    return keys;
}

}  // namespace velorin
