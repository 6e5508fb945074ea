// The player's keys for the lanes and Pause: names read back into keys, the
// fallback for a saved choice that cannot be bound, the labels the screens
// show, and the bindings made from a choice.
#include "controls/chosen_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "controls/key_label.hpp"
#include "controls/presets.hpp"

namespace velorin {
namespace {

using Names = std::array<std::string, chosen_key_count>;

TEST(KeyNames, EveryKeyReadsBackFromItsNameButUnknown) {
    // The cast relies on the keys being numbered from 0 to key_count - 1 without gaps. A key added
    // within that range is tested here without further work.
    for (std::size_t i = 0; i < key_count; ++i) {
        const auto key = static_cast<Key>(i);
        const auto back = key_from_name(key_name(key));
        if (key == Key::Unknown) {
            // Unknown has a name for messages, but that name must not read back, or a saved choice
            // could bind it.
            EXPECT_FALSE(back);
        } else {
            EXPECT_EQ(back, key) << key_name(key);
        }
    }
    // These are near misses of real names: the match is exact in case, length and blanks, with no
    // trimming and no matching by prefix.
    for (const char* name : {"", "keyd", "KeyDD", "Key D", "Digit10"})
        EXPECT_FALSE(key_from_name(name)) << name;
}

TEST(KeyNames, LabelsReadAsOnTheKeyboard) {
    const struct {
        Key key;
        const char* label;
    } cases[] = {
        {Key::KeyD, "D"},
        {Key::Digit7, "7"},
        {Key::Space, "Space"},
        {Key::ArrowLeft, "Left"},
        {Key::Semicolon, ";"},
        {Key::ShiftLeft, "Left Shift"},
        {Key::Numpad4, "Num 4"},
        {Key::NumpadEnter, "Num Enter"},
        {Key::Escape, "Escape"},
        {Key::F5, "F5"},
        {Key::Katakana, "Katakana"},
    };
    // Names are for storing and labels for showing, so KeyD is saved but D is displayed. The
    // failure message prints the name because the label is what is being tested.
    for (const auto& c : cases) EXPECT_EQ(key_label(c.key), c.label) << key_name(c.key);
}

TEST(ChosenKeys, ASavedChoiceThatCannotBeBoundGivesTheDefaults) {
    const struct {
        // The first four names are the keys of lanes 0 to 3 and the fifth is the key for Pause.
        Names names;
        ChosenKeys keys;
        const char* why;
    } cases[] = {
        {{"KeyD", "KeyF", "KeyJ", "KeyK", "Escape"}, default_chosen_keys, "the defaults"},
        {{"KeyA", "KeyS", "KeyL", "Semicolon", "KeyQ"},
         {Key::KeyA, Key::KeyS, Key::KeyL, Key::Semicolon, Key::KeyQ},
         "a choice of five keys"},
        {{"ArrowLeft", "ArrowDown", "ArrowUp", "ArrowRight", "Space"},
         {Key::ArrowLeft, Key::ArrowDown, Key::ArrowUp, Key::ArrowRight, Key::Space},
         "the menus' keys may play lanes"},
        {{"KeyA", "KeyS", "KeyL", "Semicolon", "KeyP"},
         {Key::KeyA, Key::KeyS, Key::KeyL, Key::Semicolon, Key::KeyP},
         "P for Pause"},
        {{"KeyA", "KeyS", "KeyA", "KeyK", "Escape"}, default_chosen_keys, "a key used twice"},
        {{"KeyA", "KeyS", "KeyL", "KeyK", "KeyK"}, default_chosen_keys, "Pause on a lane's key"},
        {{"KeyA", "KeyS", "KeyL", "Wobble", "Escape"}, default_chosen_keys, "an unknown name"},
        {{"KeyA", "KeyS", "KeyL", "Unknown", "Escape"}, default_chosen_keys, "Unknown"},
        {{"Escape", "KeyS", "KeyL", "KeyK", "KeyP"}, default_chosen_keys, "Escape on a lane"},
        {{"KeyA", "F11", "KeyL", "KeyK", "Escape"}, default_chosen_keys, "the fullscreen key"},
        {{"KeyA", "KeyS", "KeyL", "KeyK", "F12"}, default_chosen_keys, "the screenshot key"},
    };
    // The fallback covers the whole choice, not one key: a single bad name such as Wobble on lane
    // 3 also drops the valid keys chosen for lanes 0 to 2. Mixing a default into the rest could
    // put one key on two rows.
    for (const auto& c : cases) EXPECT_EQ(chosen_keys(c.names), c.keys) << c.why;
}

TEST(ChosenKeys, OnlyTheWindowsKeysAndEscapeOnALaneAreRefused) {
    // The second argument is the row, 0 to 3 for a lane or pause_row. An empty result means that
    // the key may be bound there; Unknown is refused with the same reason as the window's own
    // keys.
    EXPECT_EQ(refusal(Key::F11, 0), KeyRefusal::WindowKey);
    EXPECT_EQ(refusal(Key::PrintScreen, pause_row), KeyRefusal::WindowKey);
    EXPECT_EQ(refusal(Key::Unknown, 2), KeyRefusal::WindowKey);
    EXPECT_EQ(refusal(Key::Escape, 3), KeyRefusal::EscapeOnLane);
    EXPECT_FALSE(refusal(Key::Escape, pause_row));
    for (const Key key : {Key::Enter, Key::ArrowUp, Key::Space, Key::KeyP, Key::F1})
        EXPECT_FALSE(refusal(key, 0)) << key_name(key);
}

// Keeps the keyboard sources in the order they are bound and drops the rest, such as gamepad
// buttons, so a comparison with the result also checks the order.
std::vector<ButtonSource> keys_of(const Bindings& bindings, Action action) {
    std::vector<ButtonSource> keys;
    for (const ButtonSource& s : bindings.sources(action))
        if (std::holds_alternative<Key>(s)) keys.push_back(s);
    return keys;
}

TEST(BindingsFor, LanesAndPauseTakeTheChosenKeysAndTheRestStays) {
    // The choice collides with other bindings on purpose: the arrows also move the menus, P is a
    // default key for Pause, and Space also confirms.
    const ChosenKeys keys{Key::ArrowLeft, Key::ArrowDown, Key::KeyP, Key::ArrowRight, Key::Space};
    const Bindings chosen = bindings_for(keys);
    const Bindings defaults = default_bindings();
    for (int lane = 0; lane < lane_count; ++lane) {
        const auto sources = chosen.sources(Action::of_lane(lane));
        // Must stop the test when empty, since the first source is read and stepped over below.
        ASSERT_FALSE(sources.empty());
        // The chosen key takes the first place among the lane's sources, where the default key
        // was; the sources after it are compared with the defaults.
        EXPECT_EQ(sources[0], ButtonSource(keys[lane]));
        // The gamepad's buttons stay as they were.
        const auto before = defaults.sources(Action::of_lane(lane));
        EXPECT_TRUE(
            std::equal(sources.begin() + 1, sources.end(), before.begin() + 1, before.end()))
            << "lane " << lane;
    }
    // Space pauses, Escape always does, P not: it plays lane 2.
    EXPECT_EQ(keys_of(chosen, Action::Pause), (std::vector<ButtonSource>{Key::Space, Key::Escape}));
    // Pause can have a different number of keys depending on the choice, so the gamepad's button
    // is found from the end and has to stay last.
    EXPECT_EQ(chosen.sources(Action::Pause).back(), defaults.sources(Action::Pause).back())
        << "the gamepad's Start";
    // The menus keep every key of theirs.
    for (const Action action :
         {Action(Action::Up), Action(Action::Down), Action(Action::Left), Action(Action::Right),
          Action(Action::Confirm), Action(Action::Back)}) {
        const auto a = chosen.sources(action), b = defaults.sources(action);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
    // P pauses again once no lane plays on it.
    const Bindings other =
        bindings_for({Key::KeyA, Key::KeyS, Key::KeyL, Key::Semicolon, Key::KeyQ});
    // P comes back after Escape as an extra key, while the chosen Q stays first. With P on lane 2
    // above, keeping it here would have paused the game on a note.
    EXPECT_EQ(keys_of(other, Action::Pause),
              (std::vector<ButtonSource>{Key::KeyQ, Key::Escape, Key::KeyP}));
}

TEST(BindingsFor, ALaneOnAMenuKeyPlaysThatLaneAndStillMovesTheMenus) {
    const Bindings chosen =
        bindings_for({Key::ArrowLeft, Key::ArrowDown, Key::ArrowUp, Key::ArrowRight, Key::Escape});
    Controls controls = Controls::without_gamepad();
    // One event serves two actions: the state is kept for the key, and reading it for the lane
    // does not use it up for the menu.
    controls.handle_key(Key::ArrowDown, true);
    EXPECT_TRUE(controls.button(chosen, Action::of_lane(1)).pressed);
    EXPECT_TRUE(controls.button(chosen, Action::Down).pressed);
    EXPECT_FALSE(controls.button(chosen, Action::of_lane(0)).pressed);
}

}  // namespace
}  // namespace velorin
