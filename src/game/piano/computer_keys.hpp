#pragma once
// The computer keys that play the piano in the chosen layout, and the window
// of the keyboard they reach. The zig-zag layout reaches 30 keys, the rows
// layout 18 (C up to the F an octave and a half above); in the rows layout Z
// and X move the window down and up an octave. A window always starts on a C
// and always reaches some of the keyboard.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/piano/keyboard.hpp"
#include "store/settings.hpp"

namespace velorin {

// Keys first .. first + count − 1 of the keyboard, as far as it goes; `first`
// may lie below key 0 when the keyboard does not start on a C.
struct KeyWindow {
    std::int32_t first = 0;
    std::uint32_t count = 0;

    bool contains(std::uint32_t key) const {
        const std::int64_t k = key;
        return k >= first && k < first + static_cast<std::int64_t>(count);
    }
    bool operator==(const KeyWindow&) const = default;
};

// The semitones a layout reaches from its lowest key.
std::uint32_t layout_span(KeyboardLayout layout);

// The window starts the layout can take on a keyboard of `key_count` keys
// whose key 0 has pitch `base`: every C from the highest one at or below key 0
// up to the lowest one whose window reaches the top key.
struct WindowRange {
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};
WindowRange window_range(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base);

// The window start that reaches the most of the given keys (the chart's
// notes, one entry per note); on a tie the lower one.
std::int32_t default_window(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base,
                            std::span<const std::uint32_t> note_keys);

// What a physical key's change means to the piano.
struct ComputerKey {
    bool taken = false;                // piano mode takes the key from the other bindings
    std::optional<std::uint32_t> key;  // the piano key it plays or lets go, if any
};

class ComputerKeys {
  public:
    // The zig-zag layout over today's 30 keys.
    ComputerKeys() = default;
    ComputerKeys(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base,
                 std::int32_t window_start);

    // A physical key (named as the window layer reports it) going down or up.
    // Going down it plays the piano key under it in the window now (Z and X
    // in the rows layout move the window instead); going up it lets go the
    // key it played, even when the window has moved since.
    ComputerKey take(std::string_view code, bool down);
    // Forgets the keys held down, as when the run pauses.
    void forget_held() { held_.fill(std::nullopt); }

    // Moves the window by whole octaves, as far as it can go; false when it
    // did not move.
    bool shift(int octaves);

    KeyboardLayout layout() const { return layout_; }
    std::uint32_t key_count() const { return key_count_; }
    KeyWindow window() const { return {start_, layout_span(layout_)}; }
    // Whether the window reaches every key of the keyboard.
    bool reaches_all() const;
    // The printed label of the computer key that plays piano key `key` now
    // ("A", ";", "2"), empty for a key outside the window.
    std::string_view letter(std::uint32_t key) const;

  private:
    // The layout's entry of physical key `code`, if it has one.
    std::optional<std::size_t> entry(std::string_view code) const;

    KeyboardLayout layout_ = KeyboardLayout::zigzag;
    std::uint32_t key_count_ = piano_keys;
    WindowRange range_{};
    std::int32_t start_ = 0;
    // The piano key each entry of the layout holds down.
    std::array<std::optional<std::uint32_t>, 40> held_{};
};

// The name of a pitch with its octave, counted so that pitch 0 is A4: "C4" is
// pitch −9, "A#3" pitch −11.
std::string note_name(std::int32_t pitch);

}  // namespace velorin
