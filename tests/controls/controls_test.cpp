/*
 * Tests how raw key and mouse events become button states for one frame, without a window or a
 * gamepad. handle_key and handle_mouse record events in Controls; button and source then read them
 * as down, pressed and released, for an action or for a single source. The pressed and released
 * flags last until end_frame, so a state has to be read before the frame is ended. Bindings are
 * kept outside Controls and passed in with each reading of an action.
 */
#include "controls/controls.hpp"

#include <gtest/gtest.h>

#include "controls/presets.hpp"

namespace velorin {
namespace {

constexpr ButtonState idle{};
// down is the state at the moment of reading, while pressed and released tell what happened during
// the frame. A fresh press and a held key therefore differ only in pressed.
constexpr ButtonState went_down{.down = true, .pressed = true, .released = false};
constexpr ButtonState held{.down = true, .pressed = false, .released = false};
constexpr ButtonState went_up{.down = false, .pressed = false, .released = true};

class KeyboardControls : public ::testing::Test {
  protected:
    Controls controls = Controls::without_gamepad();
    // A member of its own for each test, so a test can add a source without changing the bindings
    // of the others.
    Bindings bindings = default_bindings();

    ButtonState action(Action a) const { return controls.button(bindings, a); }
    ButtonState key(Key k) const { return controls.source(k); }
    // One frame: what the game does after reading its actions.
    void frame() {
        controls.update();
        // Clears pressed and released but leaves held keys down. Called before the readings, it
        // would hide the presses of the frame.
        controls.end_frame();
    }
};

TEST_F(KeyboardControls, SystemKeyRepeatPressesOnceThenHolds) {
    controls.handle_key(Key::KeyD, true);
    EXPECT_EQ(action(Action::of_lane(0)), went_down);
    frame();
    for (int i = 0; i < 5; ++i) {
        // The system sends further key-down events while a key is held. Only a change from up to
        // down counts as a press, or a held key would strike its lane again and again.
        controls.handle_key(Key::KeyD, true);  // repeat
        EXPECT_EQ(action(Action::of_lane(0)), held) << "frame " << i;
        frame();
    }
    controls.handle_key(Key::KeyD, false);
    EXPECT_EQ(action(Action::of_lane(0)), went_up);
    frame();
    EXPECT_EQ(action(Action::of_lane(0)), idle);
}

TEST_F(KeyboardControls, ReleasedAndPressedAgainWithinOneFrameReportsBoth) {
    controls.handle_key(Key::KeyF, true);
    frame();
    controls.handle_key(Key::KeyF, false);
    controls.handle_key(Key::KeyF, true);
    // All three flags are set. Looking only at the state at both ends of the frame would show a
    // held key and lose the second press.
    EXPECT_EQ(key(Key::KeyF), (ButtonState{.down = true, .pressed = true, .released = true}));
    EXPECT_EQ(action(Action::of_lane(1)),
              (ButtonState{.down = true, .pressed = true, .released = true}));
}

TEST_F(KeyboardControls, TapWithinOneFrameIsPressedAndReleasedButNotDown) {
    controls.handle_key(Key::KeyJ, true);
    controls.handle_key(Key::KeyJ, false);
    // The key is up again by the time it is read, so code that checks only down would miss the
    // tap; pressed still reports it.
    EXPECT_EQ(key(Key::KeyJ), (ButtonState{.down = false, .pressed = true, .released = true}));
}

TEST_F(KeyboardControls, ReleaseOfAKeyNotHeldIsNoRelease) {
    controls.handle_key(Key::KeyK, false);
    EXPECT_EQ(key(Key::KeyK), idle);
}

TEST_F(KeyboardControls, UnknownKeysAreNeverDown) {
    controls.handle_key(Key::Unknown, true);
    // Different keys without a name of their own arrive as the same Unknown, so one of them could
    // otherwise appear to hold or release another.
    EXPECT_EQ(key(Key::Unknown), idle);
}

TEST_F(KeyboardControls, EscapeOncePressesBothBackAndPause) {
    controls.handle_key(Key::Escape, true);
    EXPECT_TRUE(action(Action::Back).pressed);
    EXPECT_TRUE(action(Action::Pause).pressed);
    EXPECT_FALSE(action(Action::Confirm).down);
}

TEST_F(KeyboardControls, AnActionIsTheOrOfItsSources) {
    controls.handle_key(Key::ArrowUp, true);
    frame();
    controls.handle_key(Key::KeyW, true);  // a second source of Up goes down
    // ArrowUp is already held, yet the action reports a press: pressed is combined from the
    // sources, not worked out from the action going from up to down.
    EXPECT_EQ(action(Action::Up), went_down);
    frame();
    controls.handle_key(Key::ArrowUp, false);  // one of the two lets go
    // For the same reason released can be set while the action is still down, so released alone
    // does not mean that the action has ended.
    EXPECT_EQ(action(Action::Up), (ButtonState{.down = true, .pressed = false, .released = true}));
}

TEST_F(KeyboardControls, APressKeepsTheLagOfItsFirstPressInTheFrame) {
    controls.handle_key(Key::KeyD, true, 0.012f);
    controls.handle_key(Key::KeyD, false, 0.008f);
    controls.handle_key(Key::KeyD, true, 0.004f);  // again within the frame
    // The first press in the frame fixes the lag, and the later one with 0.004 does not replace
    // it.
    EXPECT_FLOAT_EQ(key(Key::KeyD).press_lag, 0.012f);
    // Up (ArrowUp and KeyW): the earlier of two new presses.
    controls.handle_key(Key::KeyW, true, 0.003f);
    controls.handle_key(Key::ArrowUp, true, 0.009f);
    // The larger lag belongs to the earlier press, so 0.009 wins over 0.003 even though KeyW was
    // handed in first.
    EXPECT_FLOAT_EQ(action(Action::Up).press_lag, 0.009f);
    frame();
    // Held on: no new press, no lag.
    EXPECT_EQ(key(Key::KeyD).press_lag, 0.0f);
    EXPECT_EQ(action(Action::Up), held);
}

TEST_F(KeyboardControls, AnUnboundActionIsNeverDown) {
    Bindings none;
    controls.handle_key(Key::Enter, true);
    EXPECT_EQ(controls.button(none, Action::Confirm), idle);
    // The key itself was recorded; only the empty bindings kept it from reaching the action.
    EXPECT_TRUE(action(Action::Confirm).pressed);
}

TEST_F(KeyboardControls, ReleaseAllForgetsHeldKeysWithoutReleases) {
    controls.handle_key(Key::KeyD, true);
    controls.handle_key(Key::Space, true);
    // Drops the presses of the current frame along with the held state, and sets no released flag
    // that a game could take for the player letting go.
    controls.release_all();
    EXPECT_EQ(action(Action::of_lane(0)), idle);
    EXPECT_EQ(action(Action::Confirm), idle);
    // The key that stayed down reads as a new press with its next repeat,
    // and letting go of the other key afterwards is no release.
    controls.handle_key(Key::KeyD, true);
    controls.handle_key(Key::Space, false);
    EXPECT_EQ(action(Action::of_lane(0)), went_down);
    EXPECT_EQ(action(Action::Confirm), idle);
}

TEST_F(KeyboardControls, MouseButtonsFollowTheKeyRules) {
    // Adds to the sources Confirm already has, so its keys keep working beside the mouse button.
    bindings.button(Action::Confirm, MouseButton::Left);
    controls.handle_mouse(MouseButton::Left, true);
    EXPECT_EQ(action(Action::Confirm), went_down);
    EXPECT_EQ(controls.source(MouseButton::Right), idle);
    frame();
    controls.handle_mouse(MouseButton::Left, true);
    EXPECT_EQ(action(Action::Confirm), held);
    controls.handle_mouse(MouseButton::Left, false);
    EXPECT_EQ(action(Action::Confirm), went_up);
}

// A key chord, step by step: each row changes one key (or none) and then
// reads the chord of ShiftLeft and KeyR before the frame ends.
TEST_F(KeyboardControls, KeyChordIsDownWhileBothAreHeld) {
    const KeyChord chord{Key::ShiftLeft, Key::KeyR};
    const struct {
        const char* what;
        // In rows with change set to false, key and pressed are not used; such a row only reads
        // the chord one frame later.
        Key key;
        bool pressed;
        bool change;
        ButtonState expected;
    } steps[] = {
        {"first half alone", Key::ShiftLeft, true, true, idle},
        {"second half completes it", Key::KeyR, true, true, went_down},
        {"both held", Key::KeyR, true, false, held},
        {"second half lets go", Key::KeyR, false, true, went_up},
        {"first half still held", Key::ShiftLeft, true, false, idle},
        {"first half lets go too", Key::ShiftLeft, false, true, idle},
    };
    for (const auto& step : steps) {
        if (step.change) controls.handle_key(step.key, step.pressed);
        // The chord goes down when its second half does and up as soon as either half lets go. The
        // remaining half letting go later is no second release, because the chord was already up.
        EXPECT_EQ(controls.source(chord), step.expected) << step.what;
        frame();
    }
}

TEST_F(KeyboardControls, KeyChordPressedAndReleasedInOneFrame) {
    const KeyChord chord{Key::ControlLeft, Key::KeyR};
    controls.handle_key(Key::ControlLeft, true);
    controls.handle_key(Key::KeyR, true);
    EXPECT_EQ(controls.source(chord), went_down);
    frame();
    // Both let go in the same frame: one release.
    controls.handle_key(Key::ControlLeft, false);
    controls.handle_key(Key::KeyR, false);
    // Neither half is down any more when the chord is read, so its release has to be worked out
    // from both halves having been down before.
    EXPECT_EQ(controls.source(chord), went_up);
}

TEST_F(KeyboardControls, KeyChordIgnoresAReleaseWhileTheOtherHalfIsUp) {
    const KeyChord chord{Key::ControlLeft, Key::KeyR};
    controls.handle_key(Key::KeyR, true);
    frame();
    controls.handle_key(Key::KeyR, false);
    // KeyR does report a release, but ControlLeft was never down, so there was no chord to let go.
    EXPECT_EQ(controls.source(chord), idle);
}

TEST(ControlsWithoutGamepad, GamepadSourcesAreNeverDown) {
    Controls controls = Controls::without_gamepad();
    controls.update();
    EXPECT_FALSE(controls.has_gamepads());
    // Asking for a slot without a gamepad is allowed and reads as idle, so callers need not check
    // has_gamepads first.
    EXPECT_EQ(controls.source(GamepadSource{.slot = 0, .button = GamepadButton::South}), idle);
    EXPECT_EQ(controls.dead_zone(), 0.15f);
}

}  // namespace
}  // namespace velorin
