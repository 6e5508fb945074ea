/*
 * Tests the way from SDL events to the game's own input types. For the window, window_input turns
 * an event into an optional WindowInput, and feed passes that on to Controls. Controller events
 * take another path: SdlGamepads watches SDL's queue and hands them over as gamepad events on
 * poll. The translations of buttons, axes and triggers are checked on their own, mostly by table.
 * The events are built by hand, so no window or real gamepad is needed.
 */
#include "controls/sdl_input.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "controls/controls.hpp"
#include "controls/presets.hpp"
#include "controls/sdl_gamepad_events.hpp"
#include "controls/sdl_gamepads.hpp"

namespace velorin {
namespace {

// Fills in the state to match the type, as SDL does for real events. A repeat other than 0 marks
// an event the system sent because the key is being held.
SDL_Event key_event(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    return event;
}

// The state field stays 0, which is SDL_RELEASED, even for a button going down. The expected
// values therefore hold only if the direction is taken from the event's type.
SDL_Event mouse_event(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    return event;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

TEST(WindowInput, TranslatesKeysMouseButtonsAndFocusLoss) {
    // An empty input means that the event is of no concern to the game. An unnamed key is
    // different: it is passed on as Key::Unknown, and Controls then ignores it. Repeats are passed
    // on as ordinary presses too, since Controls is what tells them from new ones.
    const struct {
        const char* what;
        SDL_Event event;
        std::optional<WindowInput> input;
    } rows[] = {
        {"key down", key_event(SDL_KEYDOWN, SDL_SCANCODE_D), KeyInput{Key::KeyD, true}},
        {"key up", key_event(SDL_KEYUP, SDL_SCANCODE_D), KeyInput{Key::KeyD, false}},
        {"repeat", key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, 1),
         KeyInput{Key::NumpadEnter, true}},
        {"unnamed key", key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_00), KeyInput{Key::Unknown, true}},
        {"left button", mouse_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
         MouseInput{MouseButton::Left, true}},
        {"right button up", mouse_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT),
         MouseInput{MouseButton::Right, false}},
        {"middle", mouse_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE),
         MouseInput{MouseButton::Middle, true}},
        {"back", mouse_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1),
         MouseInput{MouseButton::Back, true}},
        {"forward", mouse_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2),
         MouseInput{MouseButton::Forward, true}},
        {"button 9", mouse_event(SDL_MOUSEBUTTONDOWN, 9), std::nullopt},
        {"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), FocusLost{}},
        {"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), std::nullopt},
        {"mouse motion", mouse_event(SDL_MOUSEMOTION, 0), std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(window_input(row.event), row.input) << row.what;
}

TEST(WindowInput, FocusLossReleasesEverythingWithoutReleases) {
    Controls controls = Controls::without_gamepad();
    const Bindings bindings = default_bindings();
    // The three events fall within one frame. Losing focus wipes the press of K, lane 3's default
    // key, so the key-up that follows finds nothing held and must not count as a release.
    for (const SDL_Event& event :
         {key_event(SDL_KEYDOWN, SDL_SCANCODE_K), window_event(SDL_WINDOWEVENT_FOCUS_LOST),
          key_event(SDL_KEYUP, SDL_SCANCODE_K)}) {
        if (const auto input = window_input(event)) feed(controls, *input);
    }
    EXPECT_EQ(controls.button(bindings, Action::of_lane(3)), ButtonState{});
}

TEST(WindowInput, FeedsKeyRepeatAsOnePress) {
    Controls controls = Controls::without_gamepad();
    const Bindings bindings = default_bindings();
    feed(controls, *window_input(key_event(SDL_KEYDOWN, SDL_SCANCODE_P)));
    // Ends the frame so that the first press is over; otherwise its pressed flag would still be
    // set and hide what the repeat does.
    controls.end_frame();
    feed(controls, *window_input(key_event(SDL_KEYDOWN, SDL_SCANCODE_P, 1)));
    EXPECT_EQ(controls.button(bindings, Action::Pause), (ButtonState{.down = true}));
}

TEST(GamepadButtonFromSdl, MapsButtonsByRoleAndIgnoresTheExtras) {
    using B = GamepadButton;
    // Watch the names: SDL's shoulder buttons map to LeftTrigger and RightTrigger, while the
    // analog triggers are LeftTrigger2 and RightTrigger2 and have no row, since SDL reports them
    // as axes. The last two rows lie outside SDL's range of buttons and must give an empty result
    // too.
    const struct {
        int sdl;
        std::optional<B> button;
    } rows[] = {
        {SDL_CONTROLLER_BUTTON_A, B::South},
        {SDL_CONTROLLER_BUTTON_B, B::East},
        {SDL_CONTROLLER_BUTTON_X, B::West},
        {SDL_CONTROLLER_BUTTON_Y, B::North},
        {SDL_CONTROLLER_BUTTON_BACK, B::Select},
        {SDL_CONTROLLER_BUTTON_START, B::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, B::LeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, B::RightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, B::LeftTrigger},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, B::RightTrigger},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, B::DPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::DPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, B::DPadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, B::DPadRight},
        {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},
        {SDL_CONTROLLER_BUTTON_MISC1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, std::nullopt},
        {SDL_CONTROLLER_BUTTON_INVALID, std::nullopt},
        {200, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(gamepad_button_from_sdl(row.sdl), row.button) << "button " << row.sdl;
}

TEST(GamepadButtonFromSdl, HasAWayBackForEveryButton) {
    for (std::size_t i = 0; i < gamepad_button_count; ++i) {
        const auto button = static_cast<GamepadButton>(i);
        const auto sdl = sdl_button_of(button);
        const auto trigger = sdl_trigger_of(button);
        // Comparing the two flags for inequality demands exactly one of them: a button comes
        // either from an SDL button or from a trigger axis. A new GamepadButton with neither
        // mapping, or with both, stops the test here.
        ASSERT_NE(sdl.has_value(), trigger.has_value()) << "button " << i;
        if (sdl) {
            EXPECT_EQ(gamepad_button_from_sdl(*sdl), button) << "button " << i;
        }
    }
    // The triggers have no inverse function to check them against, so their axes are named one by
    // one.
    EXPECT_EQ(sdl_trigger_of(GamepadButton::LeftTrigger2), SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    EXPECT_EQ(sdl_trigger_of(GamepadButton::RightTrigger2), SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
}

TEST(AxisValueFromSdl, SpansMinusOneToOne) {
    EXPECT_EQ(axis_value_from_sdl(0), 0.0f);
    EXPECT_EQ(axis_value_from_sdl(32767), 1.0f);
    // The negative range is one step longer than the positive: -32768 / 32767 is slightly below -1
    // and has to be clamped. Halfway, 16384 / 32767 is about 0.500015, hence the tolerance below.
    EXPECT_EQ(axis_value_from_sdl(-32768), -1.0f);
    EXPECT_EQ(axis_value_from_sdl(-32767), -1.0f);
    EXPECT_NEAR(axis_value_from_sdl(16384), 0.5f, 1e-4f);
}

TEST(TriggerLatch, PressesAtHalfTravelAndReleasesBelow) {
    // Remembers which triggers are pressed, so the rows form one sequence and their order matters.
    TriggerLatch latch;
    using A = GamepadAxis;
    using B = GamepadButton;
    const struct {
        const char* what;
        A axis;
        float value;
        std::optional<GamepadEvent> event;
    } rows[] = {
        {"a little", A::TriggerLeft, 0.3f, std::nullopt},
        {"half way", A::TriggerLeft, 0.5f, GamepadButtonDown{3, B::LeftTrigger2}},
        {"further", A::TriggerLeft, 1.0f, std::nullopt},
        {"the other trigger", A::TriggerRight, 0.9f, GamepadButtonDown{3, B::RightTrigger2}},
        {"a stick", A::LeftY, 1.0f, std::nullopt},
        {"let go", A::TriggerLeft, 0.49f, GamepadButtonUp{3, B::LeftTrigger2}},
        {"still let go", A::TriggerLeft, 0.0f, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto event = latch.update(3, row.axis, row.value);
        ASSERT_EQ(event.has_value(), row.event.has_value()) << row.what;
        if (!event) continue;
        // Makes sure that both events are of the same kind; std::get below would throw if they
        // were not.
        ASSERT_EQ(event->index(), row.event->index()) << row.what;
        if (const auto* down = std::get_if<GamepadButtonDown>(&*event)) {
            EXPECT_EQ(down->button, std::get<GamepadButtonDown>(*row.event).button) << row.what;
            EXPECT_EQ(down->id, 3);
        } else {
            EXPECT_EQ(std::get<GamepadButtonUp>(*event).button,
                      std::get<GamepadButtonUp>(*row.event).button)
                << row.what;
        }
    }
}

// SDL's own queue, without a window or a real gamepad: controller events
// pushed into it reach the library through its watch.
class SdlGamepadQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = SdlGamepads::open();
        // Skipping in SetUp also skips the test's body, so a test that does run can rely on pads
        // being set.
        if (!opened)
            GTEST_SKIP() << "no game controller support here: " << opened.error().display();
        pads = std::move(*opened);
    }

    static void push_button(Uint32 type, SDL_JoystickID id, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        event.cbutton.which = id;
        event.cbutton.button = button;
        event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // SDL_PushEvent returns 1 only if the event was queued; 0 means that a filter dropped it.
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::unique_ptr<SdlGamepads> pads;
};

TEST_F(SdlGamepadQueue, HandsOnButtonsAndRemovalsInOrder) {
    // No controller with the id 41 has been opened here, and its events are handed on all the
    // same.
    push_button(SDL_CONTROLLERBUTTONDOWN, 41, SDL_CONTROLLER_BUTTON_START);
    push_button(SDL_CONTROLLERBUTTONDOWN, 41, SDL_CONTROLLER_BUTTON_GUIDE);  // ignored
    push_button(SDL_CONTROLLERBUTTONUP, 41, SDL_CONTROLLER_BUTTON_START);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 41;
    ASSERT_EQ(SDL_PushEvent(&removed), 1);
    SDL_Event key = key_event(SDL_KEYDOWN, SDL_SCANCODE_A);  // not the gamepads' business
    ASSERT_EQ(SDL_PushEvent(&key), 1);

    const auto events = pads->poll();
    // Five events were pushed and three come out: Guide has no GamepadButton, and the key press is
    // no controller event.
    ASSERT_EQ(events.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<GamepadButtonDown>(events[0]));
    EXPECT_EQ(std::get<GamepadButtonDown>(events[0]).button, GamepadButton::Start);
    EXPECT_EQ(std::get<GamepadButtonDown>(events[0]).id, 41);
    ASSERT_TRUE(std::holds_alternative<GamepadButtonUp>(events[1]));
    ASSERT_TRUE(std::holds_alternative<GamepadDisconnected>(events[2]));
    EXPECT_EQ(std::get<GamepadDisconnected>(events[2]).id, 41);
    // poll hands its events over once, so a second call without new events returns nothing.
    EXPECT_TRUE(pads->poll().empty());
    EXPECT_FALSE(pads->held(41, GamepadButton::Start));
    // SDL's queue is shared by the whole process and a watch does not take events out of it, so
    // what was pushed here would otherwise still be there for the next test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlGamepadQueue, AnArrivalOfNoControllerConnectsNothing) {
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // For an arrival SDL puts a device index in this field, not the instance id that the other
    // controller events carry. No controller can be opened at this index, so poll must not report
    // a connection.
    added.cdevice.which = 250;  // no such device index
    ASSERT_EQ(SDL_PushEvent(&added), 1);
    EXPECT_TRUE(pads->poll().empty());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(ControlsWithGamepads, StillReadsTheKeyboard) {
    Controls controls = Controls::with_gamepads();
    controls.update();
    controls.handle_key(Key::KeyJ, true);
    EXPECT_TRUE(controls.button(default_bindings(), Action::of_lane(2)).pressed);
    // Slot 8 is taken as having no gamepad and reads as idle. The test therefore gives the same
    // result whether or not a gamepad is plugged in.
    EXPECT_EQ(controls.source(GamepadSource{.slot = 8, .button = GamepadButton::South}),
              ButtonState{});
}

}  // namespace
}  // namespace velorin
