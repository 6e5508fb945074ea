/*
 * Turns SDL scancodes into keys through an array indexed by scancode. The rows are the readable
 * source; build_table() spreads them over the array during compilation, and key_from_scancode()
 * then needs one bounds check and one read per call. A scancode names a position and not a printed
 * letter, so on a French AZERTY keyboard the key that types A gives KeyQ, and bindings stay in the
 * same place under the fingers whatever the layout. To support another key, add a row; the
 * functions need no change.
 */
#include "controls/scancode.hpp"

#include <array>
#include <utility>

namespace velorin {
namespace {

// Scancodes are USB HID usages (page 7) below 232 and SDL's own numbers for
// the consumer keys above 256. Each row follows the HID usage that the code
// value names; the two mute usages (keyboard page and consumer page) and the
// ISO "#~" key (which the code values call Backslash) share a key.
constexpr std::pair<SDL_Scancode, Key> rows[] = {
    {SDL_SCANCODE_A, Key::KeyA}, {SDL_SCANCODE_B, Key::KeyB}, {SDL_SCANCODE_C, Key::KeyC},
    {SDL_SCANCODE_D, Key::KeyD}, {SDL_SCANCODE_E, Key::KeyE}, {SDL_SCANCODE_F, Key::KeyF},
    {SDL_SCANCODE_G, Key::KeyG}, {SDL_SCANCODE_H, Key::KeyH}, {SDL_SCANCODE_I, Key::KeyI},
    {SDL_SCANCODE_J, Key::KeyJ}, {SDL_SCANCODE_K, Key::KeyK}, {SDL_SCANCODE_L, Key::KeyL},
    {SDL_SCANCODE_M, Key::KeyM}, {SDL_SCANCODE_N, Key::KeyN}, {SDL_SCANCODE_O, Key::KeyO},
    {SDL_SCANCODE_P, Key::KeyP}, {SDL_SCANCODE_Q, Key::KeyQ}, {SDL_SCANCODE_R, Key::KeyR},
    {SDL_SCANCODE_S, Key::KeyS}, {SDL_SCANCODE_T, Key::KeyT}, {SDL_SCANCODE_U, Key::KeyU},
    {SDL_SCANCODE_V, Key::KeyV}, {SDL_SCANCODE_W, Key::KeyW}, {SDL_SCANCODE_X, Key::KeyX},
    {SDL_SCANCODE_Y, Key::KeyY}, {SDL_SCANCODE_Z, Key::KeyZ},
    {SDL_SCANCODE_1, Key::Digit1}, {SDL_SCANCODE_2, Key::Digit2}, {SDL_SCANCODE_3, Key::Digit3},
    {SDL_SCANCODE_4, Key::Digit4}, {SDL_SCANCODE_5, Key::Digit5}, {SDL_SCANCODE_6, Key::Digit6},
    {SDL_SCANCODE_7, Key::Digit7}, {SDL_SCANCODE_8, Key::Digit8}, {SDL_SCANCODE_9, Key::Digit9},
    {SDL_SCANCODE_0, Key::Digit0},
    {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equal},
    {SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash},
    {SDL_SCANCODE_NONUSHASH, Key::Backslash},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_GRAVE, Key::Backquote},
    {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period},
    {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock},
    {SDL_SCANCODE_F1, Key::F1}, {SDL_SCANCODE_F2, Key::F2}, {SDL_SCANCODE_F3, Key::F3},
    {SDL_SCANCODE_F4, Key::F4}, {SDL_SCANCODE_F5, Key::F5}, {SDL_SCANCODE_F6, Key::F6},
    {SDL_SCANCODE_F7, Key::F7}, {SDL_SCANCODE_F8, Key::F8}, {SDL_SCANCODE_F9, Key::F9},
    {SDL_SCANCODE_F10, Key::F10}, {SDL_SCANCODE_F11, Key::F11}, {SDL_SCANCODE_F12, Key::F12},
    {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
    {SDL_SCANCODE_PAUSE, Key::Pause},
    {SDL_SCANCODE_INSERT, Key::Insert},
    {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_RIGHT, Key::ArrowRight},
    {SDL_SCANCODE_LEFT, Key::ArrowLeft},
    {SDL_SCANCODE_DOWN, Key::ArrowDown},
    {SDL_SCANCODE_UP, Key::ArrowUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply},
    {SDL_SCANCODE_KP_MINUS, Key::NumpadSubtract},
    {SDL_SCANCODE_KP_PLUS, Key::NumpadAdd},
    {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
    {SDL_SCANCODE_KP_1, Key::Numpad1}, {SDL_SCANCODE_KP_2, Key::Numpad2},
    {SDL_SCANCODE_KP_3, Key::Numpad3}, {SDL_SCANCODE_KP_4, Key::Numpad4},
    {SDL_SCANCODE_KP_5, Key::Numpad5}, {SDL_SCANCODE_KP_6, Key::Numpad6},
    {SDL_SCANCODE_KP_7, Key::Numpad7}, {SDL_SCANCODE_KP_8, Key::Numpad8},
    {SDL_SCANCODE_KP_9, Key::Numpad9}, {SDL_SCANCODE_KP_0, Key::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, Key::NumpadDecimal},
    {SDL_SCANCODE_NONUSBACKSLASH, Key::IntlBackslash},
    {SDL_SCANCODE_APPLICATION, Key::ContextMenu},
    {SDL_SCANCODE_POWER, Key::Power},
    {SDL_SCANCODE_KP_EQUALS, Key::NumpadEqual},
    {SDL_SCANCODE_F13, Key::F13}, {SDL_SCANCODE_F14, Key::F14}, {SDL_SCANCODE_F15, Key::F15},
    {SDL_SCANCODE_F16, Key::F16}, {SDL_SCANCODE_F17, Key::F17}, {SDL_SCANCODE_F18, Key::F18},
    {SDL_SCANCODE_F19, Key::F19}, {SDL_SCANCODE_F20, Key::F20}, {SDL_SCANCODE_F21, Key::F21},
    {SDL_SCANCODE_F22, Key::F22}, {SDL_SCANCODE_F23, Key::F23}, {SDL_SCANCODE_F24, Key::F24},
    {SDL_SCANCODE_EXECUTE, Key::Open},
    {SDL_SCANCODE_HELP, Key::Help},
    {SDL_SCANCODE_SELECT, Key::Select},
    {SDL_SCANCODE_AGAIN, Key::Again},
    {SDL_SCANCODE_UNDO, Key::Undo},
    {SDL_SCANCODE_CUT, Key::Cut},
    {SDL_SCANCODE_COPY, Key::Copy},
    {SDL_SCANCODE_PASTE, Key::Paste},
    {SDL_SCANCODE_FIND, Key::Find},
    {SDL_SCANCODE_MUTE, Key::AudioVolumeMute},
    {SDL_SCANCODE_VOLUMEUP, Key::AudioVolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, Key::AudioVolumeDown},
    {SDL_SCANCODE_KP_COMMA, Key::NumpadComma},
    {SDL_SCANCODE_INTERNATIONAL1, Key::IntlRo},
    {SDL_SCANCODE_INTERNATIONAL2, Key::KanaMode},
    {SDL_SCANCODE_INTERNATIONAL3, Key::IntlYen},
    {SDL_SCANCODE_INTERNATIONAL4, Key::Convert},
    {SDL_SCANCODE_INTERNATIONAL5, Key::NonConvert},
    {SDL_SCANCODE_LANG1, Key::Lang1},
    {SDL_SCANCODE_LANG2, Key::Lang2},
    {SDL_SCANCODE_LANG3, Key::Lang3},
    {SDL_SCANCODE_LANG4, Key::Lang4},
    {SDL_SCANCODE_LANG5, Key::Lang5},
    {SDL_SCANCODE_CANCEL, Key::Abort},
    {SDL_SCANCODE_CRSEL, Key::Props},
    {SDL_SCANCODE_KP_LEFTPAREN, Key::NumpadParenLeft},
    {SDL_SCANCODE_KP_RIGHTPAREN, Key::NumpadParenRight},
    {SDL_SCANCODE_KP_BACKSPACE, Key::NumpadBackspace},
    {SDL_SCANCODE_KP_HASH, Key::NumpadHash},
    {SDL_SCANCODE_KP_MEMSTORE, Key::NumpadMemoryStore},
    {SDL_SCANCODE_KP_MEMRECALL, Key::NumpadMemoryRecall},
    {SDL_SCANCODE_KP_MEMCLEAR, Key::NumpadMemoryClear},
    {SDL_SCANCODE_KP_MEMADD, Key::NumpadMemoryAdd},
    {SDL_SCANCODE_KP_MEMSUBTRACT, Key::NumpadMemorySubtract},
    {SDL_SCANCODE_KP_CLEAR, Key::NumpadClear},
    {SDL_SCANCODE_KP_CLEARENTRY, Key::NumpadClearEntry},
    {SDL_SCANCODE_LCTRL, Key::ControlLeft},
    {SDL_SCANCODE_LSHIFT, Key::ShiftLeft},
    {SDL_SCANCODE_LALT, Key::AltLeft},
    {SDL_SCANCODE_LGUI, Key::SuperLeft},
    {SDL_SCANCODE_RCTRL, Key::ControlRight},
    {SDL_SCANCODE_RSHIFT, Key::ShiftRight},
    {SDL_SCANCODE_RALT, Key::AltRight},
    {SDL_SCANCODE_RGUI, Key::SuperRight},
    {SDL_SCANCODE_AUDIONEXT, Key::MediaTrackNext},
    {SDL_SCANCODE_AUDIOPREV, Key::MediaTrackPrevious},
    {SDL_SCANCODE_AUDIOSTOP, Key::MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, Key::MediaPlayPause},
    {SDL_SCANCODE_AUDIOMUTE, Key::AudioVolumeMute},
    {SDL_SCANCODE_MEDIASELECT, Key::MediaSelect},
    {SDL_SCANCODE_MAIL, Key::LaunchMail},
    {SDL_SCANCODE_CALCULATOR, Key::LaunchApp2},
    {SDL_SCANCODE_COMPUTER, Key::LaunchApp1},
    {SDL_SCANCODE_AC_SEARCH, Key::BrowserSearch},
    {SDL_SCANCODE_AC_HOME, Key::BrowserHome},
    {SDL_SCANCODE_AC_BACK, Key::BrowserBack},
    {SDL_SCANCODE_AC_FORWARD, Key::BrowserForward},
    {SDL_SCANCODE_AC_STOP, Key::BrowserStop},
    {SDL_SCANCODE_AC_REFRESH, Key::BrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, Key::BrowserFavorites},
    {SDL_SCANCODE_EJECT, Key::Eject},
    {SDL_SCANCODE_SLEEP, Key::Sleep},
};

// Expands the pairs into one entry per possible scancode, so that the rows can stand in any order
// and leave gaps. SDL_SCANCODE_A is 4 and Key::KeyA is 87, for example, so entry 4 of the result
// holds 87. The array has SDL_NUM_SCANCODES entries, far more than there are rows, because SDL's
// numbers for the consumer keys lie above 256.
constexpr std::array<Key, SDL_NUM_SCANCODES> build_table() {
    // The braces are needed because a constant expression may not read uninitialised values; they
    // set each entry to zero, which is a real key, Eject, and not Unknown.
    std::array<Key, SDL_NUM_SCANCODES> table{};
    // Must come before the rows are written. Without it a scancode that has no row, such as a
    // brightness key, would be reported as Eject; after the rows it would wipe them out.
    table.fill(Key::Unknown);
    // Two scancodes may lead to one key, as SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH both
    // do to Backslash, so the table cannot be turned round to find a single scancode for a key. If
    // one scancode had two rows, the later one would win without any message.
    for (const auto& [scancode, key] : rows) table[static_cast<std::size_t>(scancode)] = key;
    return table;
}

// Being constexpr, the table is ready before any code runs, so there is no start-up order to
// respect and nothing writes to it later. A row with a scancode past the end of the array would
// stop the build instead of writing outside it.
constexpr std::array<Key, SDL_NUM_SCANCODES> table = build_table();

}  // namespace

// Has an answer for any value, so callers need not check the scancode first. They do have to
// expect Key::Unknown, which Controls::handle_key() drops.
Key key_from_scancode(SDL_Scancode scancode) {
    // The conversion to an unsigned type lets one comparison cover both ends: a negative value
    // becomes a very large index and fails the check below.
    const auto index = static_cast<std::size_t>(scancode);
    // The check has to come first, since operator[] does not test its index.
    return index < table.size() ? table[index] : Key::Unknown;
}

}  // namespace velorin
