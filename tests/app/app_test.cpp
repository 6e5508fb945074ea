// The glue between the window's events and the game: keys pass through the
// live capture's shortcuts first, which take presses while Control is held.
#include "app/app.hpp"

#include <gtest/gtest.h>

#include "game/game_fixture.hpp"

namespace velorin::testing {
namespace {

class AppTest : public GameTest {};

// A lane held down before Ctrl+R is let go while Control is still held: the
// game must see the release, or the lane stays held.
TEST_F(AppTest, KeysLetGoWhileControlIsHeldAreReleased) {
    App app(game(1, true));
    app.game().start_song(0);
    app.update();
    app.key(Key::KeyD, true, false);
    app.update();
    ASSERT_TRUE(app.game().run().effects().held[0]);
    app.key(Key::ControlLeft, true, false);
    app.key(Key::KeyR, true, false);  // starts a recording: not a game key
    app.key(Key::KeyF, true, false);  // a press under Control: not the game's either
    app.key(Key::KeyD, false, false);
    app.key(Key::KeyR, false, false);
    app.update();
    EXPECT_FALSE(app.game().run().effects().held[0]);
    EXPECT_FALSE(app.game().run().effects().held[1]);
    app.key(Key::ControlLeft, false, false);
}

}  // namespace
}  // namespace velorin::testing
