/*
 * Pins the table that maps each action to its list of button sources. Bindings starts out empty,
 * button() appends one source to an action and returns the object for chaining, and sources()
 * reads the list back. The last test spells out the whole default table, so a change to the
 * default bindings has to be made here too.
 */
#include "controls/bindings.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "controls/presets.hpp"

namespace velorin {
namespace {

using B = GamepadButton;

// The defaults bind slot 0 alone, so the expected rows need only the button.
ButtonSource pad(B button) {
    return GamepadSource{.slot = 0, .button = button};
}

// Copies the span into a vector because std::span has no operator==.
std::vector<ButtonSource> sources_of(const Bindings& bindings, Action action) {
    const auto span = bindings.sources(action);
    return {span.begin(), span.end()};
}

TEST(Bindings, StartsEmpty) {
    const Bindings bindings;
    // A braced list in a range-for needs one element type, so the bare enumerators are wrapped in
    // Action to match of_lane.
    for (const Action a :
         {Action::of_lane(0), Action::of_lane(3), Action(Action::Up), Action(Action::Pause)}) {
        EXPECT_TRUE(bindings.sources(a).empty());
    }
}

TEST(Bindings, AppendsSourcesInOrderPerAction) {
    Bindings bindings;
    // Confirm gets Enter twice with another action's source in between: duplicates are kept, and
    // interleaving does not disturb the order within an action.
    bindings.button(Action::Confirm, Key::Enter)
        .button(Action::of_lane(2), Key::KeyJ)
        .button(Action::Confirm, KeyChord{Key::AltLeft, Key::Enter})
        .button(Action::Confirm, Key::Enter);
    EXPECT_EQ(
        sources_of(bindings, Action::Confirm),
        (std::vector<ButtonSource>{Key::Enter, KeyChord{Key::AltLeft, Key::Enter}, Key::Enter}));
    EXPECT_EQ(sources_of(bindings, Action::of_lane(2)), (std::vector<ButtonSource>{Key::KeyJ}));
    // Lanes are told apart by their number.
    EXPECT_TRUE(bindings.sources(Action::of_lane(1)).empty());
    EXPECT_TRUE(bindings.sources(Action::of_lane(0)).empty());
}

TEST(DefaultBindings, BindsEachActionInTheListedOrder) {
    const Bindings bindings = default_bindings();
    // Rows compare order as well as content. A source may serve several actions: Escape is in both
    // Back and Pause, and South is in both lane 1 and Confirm.
    const struct {
        Action action;
        std::vector<ButtonSource> sources;
    } rows[] = {
        {Action::of_lane(0), {Key::KeyD, pad(B::DPadLeft), pad(B::West), pad(B::LeftTrigger)}},
        {Action::of_lane(1), {Key::KeyF, pad(B::DPadDown), pad(B::South), pad(B::LeftTrigger2)}},
        {Action::of_lane(2), {Key::KeyJ, pad(B::DPadUp), pad(B::North), pad(B::RightTrigger2)}},
        {Action::of_lane(3), {Key::KeyK, pad(B::DPadRight), pad(B::East), pad(B::RightTrigger)}},
        {Action::Up, {Key::ArrowUp, Key::KeyW, pad(B::DPadUp)}},
        {Action::Down, {Key::ArrowDown, Key::KeyS, pad(B::DPadDown)}},
        {Action::Left, {Key::ArrowLeft, Key::KeyA, pad(B::DPadLeft)}},
        {Action::Right, {Key::ArrowRight, pad(B::DPadRight)}},
        {Action::Confirm, {Key::Enter, Key::NumpadEnter, Key::Space, pad(B::South)}},
        {Action::Back, {Key::Escape, Key::Backspace, pad(B::East)}},
        {Action::Pause, {Key::Escape, Key::KeyP, pad(B::Start)}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sources_of(bindings, row.action), row.sources)
            << "action " << int(row.action.kind) << " lane " << int(row.action.lane);
    }
}

}  // namespace
}  // namespace velorin
