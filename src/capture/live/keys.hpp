#pragma once
// The capture's keyboard shortcuts and how they are labelled.
#include <optional>
#include <string>

#include "controls/key.hpp"

namespace velorin::capture {

// A key event of the window; `key` is empty when it carries no physical key code.
struct KeyEvent {
    std::optional<Key> key;
    bool pressed = false;
    bool repeat = false;
};

// The record shortcut is Control (either one) plus this key.
inline constexpr Key record_key = Key::KeyR;

bool is_screenshot_key(Key key);
bool is_control_key(Key key);

// The key's code name without a leading "Key" ("R", "F12"); Print Screen
// reads "Print Screen".
std::string key_label(Key key);
// "Ctrl+R".
std::string record_shortcut_label();

}  // namespace velorin::capture
