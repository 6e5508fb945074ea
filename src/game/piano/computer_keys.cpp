#include "game/piano/computer_keys.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {

namespace {

struct Entry {
    std::string_view code;
    std::uint32_t offset;    // semitones above the window's start
    std::string_view label;  // as printed on the key cap
};

// The zig-zag layout (`step_of` reads it too): the middle row plays keys
// 0, 3, 6, …, the bottom row and the digit row 1, 4, 7, …, the top row 2, 5,
// 8, … A key that two computer keys play is labelled with the first of them.
constexpr std::array<Entry, 40> zigzag{{
    {"KeyA", 0, "A"},       {"KeyZ", 1, "Z"},    {"Digit2", 1, "2"},  {"KeyW", 2, "W"},
    {"KeyS", 3, "S"},       {"KeyX", 4, "X"},    {"Digit3", 4, "3"},  {"KeyE", 5, "E"},
    {"KeyD", 6, "D"},       {"KeyC", 7, "C"},    {"Digit4", 7, "4"},  {"KeyR", 8, "R"},
    {"KeyF", 9, "F"},       {"KeyV", 10, "V"},   {"Digit5", 10, "5"}, {"KeyT", 11, "T"},
    {"KeyG", 12, "G"},      {"KeyB", 13, "B"},   {"Digit6", 13, "6"}, {"KeyY", 14, "Y"},
    {"KeyH", 15, "H"},      {"KeyN", 16, "N"},   {"Digit7", 16, "7"}, {"KeyU", 17, "U"},
    {"KeyJ", 18, "J"},      {"KeyM", 19, "M"},   {"Digit8", 19, "8"}, {"KeyI", 20, "I"},
    {"KeyK", 21, "K"},      {"Comma", 22, ","},  {"Digit9", 22, "9"}, {"KeyO", 23, "O"},
    {"KeyL", 24, "L"},      {"Period", 25, "."}, {"Digit0", 25, "0"}, {"KeyP", 26, "P"},
    {"Semicolon", 27, ";"}, {"Slash", 28, "/"},  {"Minus", 28, "-"},  {"BracketLeft", 29, "["},
}};

// The rows layout, laid out like a piano from a C: the middle row plays the
// white keys, the row above the black keys between them (none between E and
// F, nor between B and C).
constexpr std::array<Entry, 18> rows{{
    {"KeyA", 0, "A"},
    {"KeyW", 1, "W"},
    {"KeyS", 2, "S"},
    {"KeyE", 3, "E"},
    {"KeyD", 4, "D"},
    {"KeyF", 5, "F"},
    {"KeyT", 6, "T"},
    {"KeyG", 7, "G"},
    {"KeyY", 8, "Y"},
    {"KeyH", 9, "H"},
    {"KeyU", 10, "U"},
    {"KeyJ", 11, "J"},
    {"KeyK", 12, "K"},
    {"KeyO", 13, "O"},
    {"KeyL", 14, "L"},
    {"KeyP", 15, "P"},
    {"Semicolon", 16, ";"},
    {"Quote", 17, "'"},
}};

// In the rows layout these move the window an octave down and up.
constexpr std::string_view octave_down = "KeyZ";
constexpr std::string_view octave_up = "KeyX";

std::span<const Entry> entries(KeyboardLayout layout) {
    if (layout == KeyboardLayout::rows) return rows;
    return zigzag;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::uint32_t layout_span(KeyboardLayout layout) {
    return layout == KeyboardLayout::rows ? 18 : 30;
}

WindowRange window_range(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base) {
    // Pitch 3 is a C; the C at or below key 0 lies `below` keys under it.
    const std::int64_t below = ((static_cast<std::int64_t>(base) - 3) % 12 + 12) % 12;
    const std::int64_t lowest = -below;
    const std::int64_t top_reached = static_cast<std::int64_t>(key_count) - layout_span(layout);
    const std::int64_t steps = std::max<std::int64_t>(0, -floor_div(lowest - top_reached, 12));
    return {static_cast<std::int32_t>(lowest), static_cast<std::int32_t>(lowest + 12 * steps)};
}

std::int32_t default_window(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base,
                            std::span<const std::uint32_t> note_keys) {
    const WindowRange range = window_range(layout, key_count, base);
    std::int32_t best = range.lowest;
    std::size_t best_count = 0;
    for (std::int32_t start = range.lowest; start <= range.highest; start += 12) {
        const KeyWindow window{start, layout_span(layout)};
        const auto count = static_cast<std::size_t>(
            std::count_if(note_keys.begin(), note_keys.end(),
                          [&](std::uint32_t k) { return window.contains(k); }));
        if (count > best_count) {
            best = start;
            best_count = count;
        }
    }
    return best;
}

ComputerKeys::ComputerKeys(KeyboardLayout layout, std::uint32_t key_count, std::int32_t base,
                           std::int32_t window_start)
    : layout_(layout),
      key_count_(key_count),
      range_(window_range(layout, key_count, base)),
      start_(range_.lowest) {
    // Only starts on the grid of Cs count; any other is taken to the C below.
    const std::int64_t octaves =
        floor_div(static_cast<std::int64_t>(window_start) - range_.lowest, 12);
    start_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(range_.lowest + 12 * octaves, range_.lowest, range_.highest));
}

std::optional<std::size_t> ComputerKeys::entry(std::string_view code) const {
    const auto list = entries(layout_);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].code == code) return i;
    }
    return std::nullopt;
}

ComputerKey ComputerKeys::take(std::string_view code, bool down) {
    if (layout_ == KeyboardLayout::rows && (code == octave_down || code == octave_up)) {
        if (down) shift(code == octave_down ? -1 : 1);
        return {.taken = true, .key = std::nullopt};
    }
    const auto i = entry(code);
    if (!i) return {};
    if (!down) {
        const auto key = held_[*i];
        held_[*i].reset();
        return {.taken = true, .key = key};
    }
    const std::int64_t key = static_cast<std::int64_t>(start_) + entries(layout_)[*i].offset;
    if (key < 0 || key >= static_cast<std::int64_t>(key_count_)) {
        held_[*i].reset();
        return {.taken = true, .key = std::nullopt};
    }
    held_[*i] = static_cast<std::uint32_t>(key);
    return {.taken = true, .key = held_[*i]};
}

bool ComputerKeys::shift(int octaves) {
    const std::int64_t wanted = static_cast<std::int64_t>(start_) + 12 * std::int64_t{octaves};
    const auto moved =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, range_.lowest, range_.highest));
    if (moved == start_) return false;
    start_ = moved;
    return true;
}

bool ComputerKeys::reaches_all() const {
    return start_ <= 0 && static_cast<std::int64_t>(start_) + layout_span(layout_) >=
                              static_cast<std::int64_t>(key_count_);
}

std::string_view ComputerKeys::letter(std::uint32_t key) const {
    if (key >= key_count_ || !window().contains(key)) return {};
    const std::int64_t offset = static_cast<std::int64_t>(key) - start_;
    for (const Entry& e : entries(layout_)) {
        if (e.offset == offset) return e.label;
    }
    return {};
}

std::string note_name(std::int32_t pitch) {
    static constexpr std::array<std::string_view, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
    const std::int64_t midi = static_cast<std::int64_t>(pitch) + 69;
    const std::int64_t octave = floor_div(midi, 12) - 1;
    return fmt::format("{}{}", names[static_cast<std::size_t>(midi - 12 * floor_div(midi, 12))],
                       octave);
}

}  // namespace velorin
