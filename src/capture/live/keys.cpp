/*
 * Classifies the capture's shortcut keys and builds their labels, taking the record label from
 * `record_key` so that both change together.
 */
#include "capture/live/keys.hpp"

namespace velorin::capture {

bool is_screenshot_key(Key key) {
    return key == Key::F12 || key == Key::PrintScreen;
}

bool is_control_key(Key key) {
    return key == Key::ControlLeft || key == Key::ControlRight;
}

std::string key_label(Key key) {
    if (key == Key::PrintScreen) return "Print Screen";
    std::string_view name = key_name(key);
    // "KeyR" becomes "R"; a name without the prefix stays whole.
    if (name.starts_with("Key")) name.remove_prefix(3);
    return std::string(name);
}

std::string record_shortcut_label() {
    return "Ctrl+" + key_label(record_key);
}

}  // namespace velorin::capture
