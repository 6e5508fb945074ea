/*
 * Pins how Controls turns gamepad events and held buttons into states by slot. A scripted library
 * stands in for the real one: a test queues events and sets what is held, update() fetches both,
 * source() and button() read the result, and end_frame() closes the frame. Press and release flags
 * come from events, while a button's down state comes from asking the library. Setting the fake's
 * fields directly therefore gives a held button with no press, or a connected gamepad with no
 * connection event.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "controls/controls.hpp"
#include "controls/presets.hpp"

namespace velorin {
namespace {

using B = GamepadButton;

// A gamepad library scripted by the test: events to report, the gamepads it
// lists as connected, and the buttons it reports held.
class FakeGamepads final : public GamepadLibrary {
  public:
    std::vector<GamepadEvent> events;
    std::vector<GamepadId> plugged;
    std::set<std::pair<GamepadId, B>> down;

    // Hands over the queued events and leaves the queue empty, so each event is delivered once, as
    // from a real queue.
    std::vector<GamepadEvent> poll() override { return std::exchange(events, {}); }
    std::vector<GamepadId> connected() override { return plugged; }
    bool held(GamepadId id, B button) const override { return down.contains({id, button}); }

    // Updates the event queue and the list together, so both ways of learning about a gamepad
    // agree.
    void connect(GamepadId id) {
        events.push_back(GamepadConnected{id});
        plugged.push_back(id);
    }
    void disconnect(GamepadId id) {
        events.push_back(GamepadDisconnected{id});
        std::erase(plugged, id);
        // An unplugged gamepad holds nothing; without this its buttons would still read as held
        // after it has gone.
        std::erase_if(down, [&](const auto& d) { return d.first == id; });
    }
    void press(GamepadId id, B button) {
        events.push_back(GamepadButtonDown{id, button});
        down.insert({id, button});
    }
    void release(GamepadId id, B button) {
        events.push_back(GamepadButtonUp{id, button});
        down.erase({id, button});
    }
    // Leaves the held set alone: a hat direction reaches Controls as an axis event only, so the
    // hold has to be worked out there.
    void axis(GamepadId id, GamepadAxis axis, float value) {
        events.push_back(GamepadAxisMoved{id, axis, value});
    }
};

constexpr ButtonState idle{};
constexpr ButtonState went_down{.down = true, .pressed = true, .released = false};
constexpr ButtonState held{.down = true, .pressed = false, .released = false};
constexpr ButtonState went_up{.down = false, .pressed = false, .released = true};

class GamepadControls : public ::testing::Test {
  protected:
    GamepadControls() {
        auto library = std::make_unique<FakeGamepads>();
        // Taken before the move, since the unique_ptr is null afterwards. Controls owns the fake,
        // so pads is valid only as long as controls is.
        pads = library.get();
        controls = std::make_unique<Controls>(std::move(library));
    }

    ButtonState slot(std::size_t s, B button) const {
        return controls->source(GamepadSource{s, button});
    }
    ButtonState action(Action a) const { return controls->button(bindings, a); }
    // The game's frame: update, read, end_frame. Reading happens between
    // `step` calls.
    void step() { controls->update(); }
    void end() { controls->end_frame(); }

    FakeGamepads* pads = nullptr;
    std::unique_ptr<Controls> controls;
    Bindings bindings = default_bindings();
};

TEST_F(GamepadControls, ButtonIsPressedOnceThenHeldUntilReleased) {
    // The id 7 is not the slot: the first gamepad seen gets slot 0 whatever its id is.
    pads->connect(7);
    pads->press(7, B::South);
    step();
    EXPECT_EQ(slot(0, B::South), went_down);
    // South is bound to both Confirm and lane 1 on slot 0, so one press reaches both.
    EXPECT_EQ(action(Action::Confirm), went_down);
    EXPECT_EQ(action(Action::of_lane(1)), went_down);
    end();
    // No new event arrives, but the library still reports the button held, so down stays while the
    // press is gone.
    step();
    EXPECT_EQ(slot(0, B::South), held);
    end();
    pads->release(7, B::South);
    step();
    EXPECT_EQ(slot(0, B::South), went_up);
    end();
    step();
    EXPECT_EQ(slot(0, B::South), idle);
}

TEST_F(GamepadControls, DisconnectingTheFirstOfTwoMovesTheSecondToSlotZero) {
    pads->connect(1);
    pads->connect(2);
    step();
    // Held without a press event, so the checks look at down alone.
    pads->down.insert({2, B::Start});
    EXPECT_EQ(controls->gamepad_count(), 2u);
    EXPECT_FALSE(slot(0, B::Start).down);
    EXPECT_TRUE(slot(1, B::Start).down);
    end();
    pads->disconnect(1);
    step();
    EXPECT_EQ(controls->gamepad_count(), 1u);
    // Gamepad 2 moves up to slot 0 and takes its held button along. The default bindings listen to
    // slot 0, so its Start now pauses, and slot 1 is empty.
    EXPECT_TRUE(slot(0, B::Start).down);
    EXPECT_TRUE(action(Action::Pause).down);
    EXPECT_EQ(slot(1, B::Start), idle);
}

TEST_F(GamepadControls, SlotsFollowTheOrderGamepadsWereFirstSeen) {
    pads->connect(5);
    step();
    pads->connect(3);
    // The fake now lists 5 twice, as {5, 3, 5}, and still takes up a single slot.
    pads->connect(5);  // a repeated connection changes nothing
    step();
    pads->press(3, B::North);
    step();
    EXPECT_EQ(controls->gamepad_count(), 2u);
    EXPECT_EQ(slot(0, B::North), idle);
    // Slots follow arrival and not the id: 3 is the smaller number but came second.
    EXPECT_EQ(slot(1, B::North), went_down);
}

TEST_F(GamepadControls, AdoptsConnectedGamepadsThatSentNoConnection) {
    // Listed as connected without any event; the slots follow the order of this list, so 4 lands
    // in slot 1.
    pads->plugged = {9, 4};
    pads->press(4, B::East);  // an event of a gamepad not known yet is ignored
    // The event is handled before the gamepad is adopted. By the end of this update the slot
    // exists and the button reads as held, but its press has been dropped.
    step();
    EXPECT_EQ(controls->gamepad_count(), 2u);
    EXPECT_EQ(slot(1, B::East), held);  // held by the library, but no press was seen
    pads->press(4, B::West);
    step();
    EXPECT_EQ(slot(1, B::West), went_down);
}

TEST_F(GamepadControls, AMissingSlotIsNeverDown) {
    pads->connect(1);
    pads->press(1, B::DPadLeft);
    step();
    EXPECT_EQ(slot(1, B::DPadLeft), idle);
    // A slot beyond the number of gamepads reads as idle instead of failing.
    EXPECT_EQ(slot(5, B::DPadLeft), idle);
    EXPECT_EQ(slot(0, B::DPadLeft), went_down);
}

TEST_F(GamepadControls, HatAxisHoldsTheDPadButtonOfItsDirection) {
    pads->connect(1);
    step();
    end();
    // One axis event per row; the expected state of the four d-pad buttons after it.
    const struct {
        const char* what;
        GamepadAxis axis;
        float value;
        ButtonState left, right, up, down;
    } rows[] = {
        {"right at 0.7", GamepadAxis::DPadX, 0.7f, idle, went_down, idle, idle},
        {"still right", GamepadAxis::DPadX, 1.0f, idle, held, idle, idle},
        {"back to 0.2", GamepadAxis::DPadX, 0.2f, idle, went_up, idle, idle},
        {"left at exactly -0.5", GamepadAxis::DPadX, -0.5f, went_down, idle, idle, idle},
        {"across to the right", GamepadAxis::DPadX, 0.6f, went_up, went_down, idle, idle},
        {"up at 0.7", GamepadAxis::DPadY, 0.7f, idle, held, went_down, idle},
        {"down at -0.9", GamepadAxis::DPadY, -0.9f, idle, held, went_up, went_down},
        {"centred", GamepadAxis::DPadY, 0.0f, idle, held, idle, went_up},
        {"a stick holds nothing", GamepadAxis::LeftX, -1.0f, idle, held, idle, idle},
    };
    for (const auto& row : rows) {
        // One event per frame, so a flag seen in a row was caused by that row.
        pads->axis(1, row.axis, row.value);
        step();
        EXPECT_EQ(slot(0, B::DPadLeft), row.left) << row.what;
        EXPECT_EQ(slot(0, B::DPadRight), row.right) << row.what;
        EXPECT_EQ(slot(0, B::DPadUp), row.up) << row.what;
        EXPECT_EQ(slot(0, B::DPadDown), row.down) << row.what;
        end();
    }
}

TEST_F(GamepadControls, HatAxisDrivesTheDefaultLaneAndMenuActions) {
    pads->connect(1);
    pads->axis(1, GamepadAxis::DPadY, 0.7f);
    step();
    EXPECT_EQ(action(Action::Up), went_down);
    // The derived hold goes through the same bindings as a real d-pad button: DPadUp belongs to Up
    // and to lane 2.
    EXPECT_EQ(action(Action::of_lane(2)), went_down);
    EXPECT_EQ(action(Action::Down), idle);
}

TEST_F(GamepadControls, ButtonChordOfOneGamepad) {
    const GamepadChord chord{.slot = 0, .first = B::Select, .second = B::Start};
    pads->connect(1);
    pads->connect(2);
    pads->press(1, B::Select);
    pads->press(2, B::Start);  // the other gamepad's Start completes nothing
    step();
    // Both halves are down, but on different slots, and the chord looks at slot 0 only.
    EXPECT_EQ(controls->source(chord), idle);
    end();
    pads->press(1, B::Start);
    step();
    EXPECT_EQ(controls->source(chord), went_down);
    end();
    pads->release(1, B::Select);
    step();
    // Start is still held; losing one half is enough to release the chord.
    EXPECT_EQ(controls->source(chord), went_up);
}

TEST_F(GamepadControls, ReleaseAllForgetsPressesAndAxisHolds) {
    pads->connect(1);
    pads->press(1, B::South);
    pads->axis(1, GamepadAxis::DPadX, 1.0f);
    step();
    controls->release_all();
    // The axis hold is kept by Controls itself, so it can be forgotten. It returns only with
    // another axis event.
    EXPECT_EQ(slot(0, B::DPadRight), idle);
    // A button the library still reports held stays down, with no new press.
    EXPECT_EQ(slot(0, B::South), held);
    end();
    pads->axis(1, GamepadAxis::DPadX, 0.0f);  // no release for a hold already forgotten
    step();
    EXPECT_EQ(slot(0, B::DPadRight), idle);
}

TEST_F(GamepadControls, KeyboardAndGamepadSourcesCombine) {
    pads->connect(1);
    pads->press(1, B::West);
    step();
    end();
    controls->handle_key(Key::KeyD, true);
    // The update between the key event and the read keeps the key's press; only end_frame clears
    // it.
    step();
    // West was held already, and the key's own press is enough to press the lane again. This is
    // the rule for two keys applied across devices.
    EXPECT_EQ(action(Action::of_lane(0)), went_down);
    end();
    pads->release(1, B::West);
    step();
    EXPECT_EQ(action(Action::of_lane(0)),
              (ButtonState{.down = true, .pressed = false, .released = true}));
}

}  // namespace
}  // namespace velorin
