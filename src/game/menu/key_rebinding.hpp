#pragma once
// The key bindings screen's rules: five rows of bound keys (the four lanes,
// then Pause), "Reset to defaults" and "Back". Choosing a bound row waits for
// the next key; a key bound to another row swaps with it; Escape cancels.
// The bindings are the settings' key names, which the owner turns into the
// bindings it plays with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "controls/chosen_keys.hpp"
#include "controls/key.hpp"
#include "store/settings.hpp"

namespace velorin {

enum KeysRow : std::size_t { KeysPause = pause_row, KeysReset = 5, KeysBack = 6 };
inline constexpr std::uint32_t keys_rows = 7;

// "Lane 1" to "Lane 4", "Pause".
std::string bound_row_label(std::size_t row);

using KeyNames = std::array<std::string, Settings::bound_keys>;

// The names of the keys.
KeyNames names_of(const ChosenKeys& keys);

class KeyRebinding {
  public:
    enum class Outcome : std::uint8_t { Ignored, Cancelled, Refused, Bound };

    // Waits for a key for a bound row (0..4).
    void wait_for(std::size_t row);
    void cancel();
    std::optional<std::size_t> waiting() const { return waiting_; }

    // A key pressed while waiting, applied to `names` (valid names, as
    // `names_of` gives): Escape cancels; a key the row may not take is
    // refused and the wait goes on; any other is bound, swapping with the row
    // that had it. `Bound` also when the key was the row's own already.
    Outcome take(Key key, KeyNames& names);
    // "Lane 2 takes the next key you press (Esc cancels)", why a key was refused or what
    // the last swap did; empty when there is nothing to say.
    const std::string& note() const { return note_; }
    void clear_note() { note_.clear(); }
    void set_note(std::string note) { note_ = std::move(note); }

  private:
    std::optional<std::size_t> waiting_;
    std::string note_;
};

}  // namespace velorin
