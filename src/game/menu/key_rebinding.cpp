/*
 * Lets one row at a time wait for a key press and writes the result into the caller's key names.
 * wait_for arms a row, take handles the next key, and a successful binding or a cancel disarms it.
 * An ignored or refused key leaves the row waiting, so another can be tried.
 */
#include "game/menu/key_rebinding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "controls/key_label.hpp"

namespace velorin {

std::string bound_row_label(std::size_t row) {
    if (row == pause_row) return "Pause";
    return fmt::format("Lane {}", row + 1);
}

KeyNames names_of(const ChosenKeys& keys) {
    KeyNames names;
    for (std::size_t row = 0; row < keys.size(); ++row)
        names[row] = std::string(key_name(keys[row]));
    return names;
}

void KeyRebinding::wait_for(std::size_t row) {
    if (row >= chosen_key_count) return;
    waiting_ = row;
    note_ = fmt::format("{} takes the next key you press (Esc cancels)", bound_row_label(row));
}

void KeyRebinding::cancel() {
    waiting_.reset();
    note_.clear();
}

KeyRebinding::Outcome KeyRebinding::take(Key key, KeyNames& names) {
    if (!waiting_) return Outcome::Ignored;
    const std::size_t row = *waiting_;
    // Tested before any refusal, so Escape cancels even while the pause row is waiting.
    if (key == Key::Escape) {
        cancel();
        return Outcome::Cancelled;
    }
    if (key == Key::Unknown) return Outcome::Ignored;
    if (refusal(key, row)) {
        note_ = fmt::format("{} is kept by the game", key_label(key));
        return Outcome::Refused;
    }
    const ChosenKeys keys = chosen_keys(names);
    const auto other = std::find(keys.begin(), keys.end(), key);
    // Pressing the row's own current key is no conflict and takes the plain branch below.
    if (other != keys.end() && static_cast<std::size_t>(other - keys.begin()) != row) {
        const auto other_row = static_cast<std::size_t>(other - keys.begin());
        // The other row takes this row's key, which a lane cannot when it is Escape.
        if (refusal(keys[row], other_row)) {
            note_ = fmt::format("{} plays {}, and Escape cannot", key_label(key),
                                bound_row_label(other_row));
            return Outcome::Refused;
        }
        // Swapping leaves neither row without a key: if lane 1 has D and lane 2 has F, pressing F
        // for lane 1 gives F and D.
        std::swap(names[row], names[other_row]);
        note_ =
            fmt::format("{} and {} swapped keys", bound_row_label(row), bound_row_label(other_row));
    } else {
        names[row] = std::string(key_name(key));
        note_.clear();
    }
    waiting_.reset();
    return Outcome::Bound;
}

}  // namespace velorin
