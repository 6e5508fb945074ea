/*
 * Turns a key into the text a player reads and a saved code name back into its key. Both
 * directions rest on `key_name`: the lookup searches it backwards, and the label is cut from it
 * when the table of exceptions has no entry. Labels are one-way, since "Left Shift" is no code
 * name and `key_from_name` would not find it.
 */
#include "controls/key_label.hpp"

#include <array>
#include <utility>

namespace velorin {
namespace {

// Keys whose code name reads poorly on the screen.
constexpr std::array<std::pair<Key, std::string_view>, 33> labels{{
    {Key::ArrowUp, "Up"},
    {Key::ArrowDown, "Down"},
    {Key::ArrowLeft, "Left"},
    {Key::ArrowRight, "Right"},
    {Key::Backquote, "`"},
    {Key::Backslash, "\\"},
    {Key::BracketLeft, "["},
    {Key::BracketRight, "]"},
    {Key::Comma, ","},
    {Key::Equal, "="},
    {Key::Minus, "-"},
    {Key::Period, "."},
    {Key::Quote, "'"},
    {Key::Semicolon, ";"},
    {Key::Slash, "/"},
    {Key::IntlBackslash, "\\ (ISO)"},
    {Key::ShiftLeft, "Left Shift"},
    {Key::ShiftRight, "Right Shift"},
    {Key::ControlLeft, "Left Ctrl"},
    {Key::ControlRight, "Right Ctrl"},
    {Key::AltLeft, "Left Alt"},
    {Key::AltRight, "Right Alt"},
    {Key::SuperLeft, "Left Super"},
    {Key::SuperRight, "Right Super"},
    {Key::CapsLock, "Caps Lock"},
    {Key::ContextMenu, "Menu"},
    {Key::PageUp, "Page Up"},
    {Key::PageDown, "Page Down"},
    {Key::PrintScreen, "Print Screen"},
    {Key::ScrollLock, "Scroll Lock"},
    {Key::NumLock, "Num Lock"},
    {Key::NumpadEnter, "Num Enter"},
    {Key::NumpadDecimal, "Num ."},
}};

// `substr` clamps its length, so a text shorter than `head` compares unequal instead of throwing.
bool starts_with(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

}  // namespace

// Tries the enum values from 0 up to `key_count`, so a key numbered outside that range would not
// be found. The match is exact, including case.
std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < key_count; ++i) {
        const auto key = static_cast<Key>(i);
        if (key != Key::Unknown && key_name(key) == name) return key;
    }
    return std::nullopt;
}

// The table goes first because its entries override the prefix rules below: NumpadDecimal reads
// "Num .", not "Num Decimal".
std::string key_label(Key key) {
    for (const auto& [labelled, label] : labels)
        if (labelled == key) return std::string(label);
    const std::string_view name = key_name(key);
    // "KeyD" reads "D", "Digit7" reads "7", "Numpad4" reads "Num 4".
    if (starts_with(name, "Key") && name.size() == 4) return std::string(name.substr(3));
    if (starts_with(name, "Digit")) return std::string(name.substr(5));
    if (starts_with(name, "Numpad")) return "Num " + std::string(name.substr(6));
    return std::string(name);
}

}  // namespace velorin
