// The menus on their own, without a game: where each row and Back lead, what
// they ask of the owner, and where the settings screen returns to.
#include "game/menu/menu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velorin {
namespace {

// Each case builds a fresh menu, puts it on a screen with show, acts on it through activate, back,
// adjust_setting or leave_settings, and then reads both the returned value and the menu's own
// state. Moves the menu can make itself appear in its screen, cursor and settings, while work for
// the owner comes back as an action. One press can do both: Resume reports its action and also
// shows Play. Cues pile up in the menu until cleared, so a test that counts them needs a new menu
// or clear_cues first.
Character character(const char* id) {
    Character c = Character::placeholder();
    c.id = id;
    return c;
}

// Two characters, the second one chosen by the settings.
Menu menu() {
    // The chosen character is deliberately not the first: a menu that ignored the settings and
    // fell back to index 0 would give nilo and fail.
    Settings settings = Settings::defaults();
    settings.character = "aria";
    return Menu({character("nilo"), character("aria")}, settings, {});
}

// Handed to activate as the number of songs, so rows 0 to 2 launch and row 3 is the first one past
// the end.
constexpr std::size_t song_count = 3;

// One press of `row` on `from`. Equal `from` and `to` mean the menu stays put, and `shows` labels
// a failure.
struct Step {
    Screen from;
    std::size_t row;
    MenuAction action;
    Screen to;
    const char* shows;
};

TEST(Menu, RowsLeadToTheirScreenAndAskTheOwnerForTheRest) {
    const Step steps[] = {
        {Screen::Title, 0, MenuAction::None, Screen::Characters, "Play: the characters"},
        {Screen::Title, 1, MenuAction::None, Screen::Settings, "Settings"},
        {Screen::Characters, 0, MenuAction::OpenSongs, Screen::Characters, "a character: songs"},
        {Screen::Characters, 2, MenuAction::None, Screen::Characters, "past the characters"},
        {Screen::Songs, 2, MenuAction::Launch, Screen::Songs, "a song is launched"},
        {Screen::Songs, 3, MenuAction::None, Screen::Songs, "past the songs"},
        {Screen::Pause, 0, MenuAction::Resume, Screen::Play, "Resume shows the run"},
        {Screen::Pause, 1, MenuAction::Restart, Screen::Pause, "Restart"},
        {Screen::Pause, 2, MenuAction::None, Screen::Settings, "Settings from the pause"},
        {Screen::Pause, 3, MenuAction::OpenSongs, Screen::Pause, "Back to songs"},
        {Screen::Results, 0, MenuAction::PlayAgain, Screen::Results, "Play again"},
        {Screen::Results, 1, MenuAction::WatchReplay, Screen::Results, "Watch replay"},
        {Screen::Results, 2, MenuAction::OpenSongs, Screen::Results, "Back to songs"},
        {Screen::Settings, 12, MenuAction::OpenCalibration, Screen::Settings, "Calibrate offset"},
        {Screen::Settings, 13, MenuAction::OpenKeys, Screen::Settings, "Keys"},
        {Screen::Settings, 15, MenuAction::LeaveSettings, Screen::Settings, "Back"},
        {Screen::Play, 0, MenuAction::None, Screen::Play, "no rows while playing"},
    };
    for (const Step& step : steps) {
        Menu m = menu();
        // The row is passed to activate directly, so settings rows 12 to 15 are reachable although
        // show gets 6 here.
        m.show(step.from, 6, 0);
        const MenuChoice choice = m.activate(step.row, song_count);
        EXPECT_EQ(choice.action, step.action) << step.shows;
        EXPECT_EQ(m.screen(), step.to) << step.shows;
        // The song index is checked for a launch alone: row 2 must give song 2.
        if (step.action == MenuAction::Launch) {
            EXPECT_EQ(choice.song, step.row) << step.shows;
        }
        // A press counts if it asks for something or changes the screen, and a cue must be queued
        // exactly then. Title row 0 has no action but moves to Characters, so it cues; Characters
        // row 2 does neither and stays silent.
        const bool activated = step.action != MenuAction::None || step.to != step.from;
        EXPECT_EQ(m.queued_cues().empty(), !activated) << step.shows;
    }
}

TEST(Menu, QuitAndTheChosenCharacterStayInTheMenu) {
    Menu m = menu();
    ASSERT_EQ(m.character().id, "aria");
    // No show comes first, so this presses row 2 of the screen a new menu opens on. Quitting is
    // read from the menu's own flag.
    m.activate(2, song_count);
    EXPECT_TRUE(m.quit_requested());

    m.show(Screen::Characters, 2, 0);
    // Row 0 is nilo while the settings hold aria, so this press must update the character and the
    // stored id together.
    const MenuChoice other = m.activate(0, song_count);
    EXPECT_EQ(m.character().id, "nilo");
    EXPECT_EQ(m.settings().character, "nilo");
    EXPECT_TRUE(other.settings_changed) << "a new character is saved";
    m.show(Screen::Characters, 2, 0);
    EXPECT_FALSE(m.activate(0, song_count).settings_changed) << "the same one again is not";
}

TEST(Menu, BackLeadsOneScreenUp) {
    const struct {
        Screen from;
        MenuAction action;
        Screen to;
    } steps[] = {
        {Screen::Characters, MenuAction::OpenTitle, Screen::Characters},
        {Screen::Songs, MenuAction::None, Screen::Characters},
        {Screen::Pause, MenuAction::Resume, Screen::Play},
        {Screen::Results, MenuAction::OpenSongs, Screen::Results},
        {Screen::Settings, MenuAction::LeaveSettings, Screen::Settings},
        {Screen::Title, MenuAction::None, Screen::Title},
    };
    for (const auto& step : steps) {
        Menu m = menu();
        m.show(step.from, 2, 0);
        EXPECT_EQ(m.back().action, step.action) << static_cast<int>(step.from);
        EXPECT_EQ(m.screen(), step.to) << static_cast<int>(step.from);
    }
    Menu m = menu();
    m.show(Screen::Songs, 2, 0);
    m.back();
    // The index of aria in the list from menu(), counted from 0.
    EXPECT_EQ(m.cursor(), 1u) << "the character list opens on the chosen character";
}

// Returning to the pause takes both conditions: settings opened from the pause, and a run still
// paused. If either fails, the menu goes to the title and leave_settings returns true.
TEST(Menu, SettingsReturnToThePauseOnlyWhileTheRunIsPaused) {
    const struct {
        std::size_t opened_from;  // the row of Settings on the title or the pause
        Screen opener;
        bool paused;
        Screen back_to;
        // The row of Settings on the screen returned to, which is 2 on the pause and 1 on the
        // title.
        std::size_t cursor;
        bool ends_run;
    } cases[] = {
        {2, Screen::Pause, true, Screen::Pause, 2, false},
        {2, Screen::Pause, false, Screen::Title, 1, true},
        {1, Screen::Title, true, Screen::Title, 1, true},
    };
    for (const auto& c : cases) {
        Menu m = menu();
        m.show(c.opener, 4, 0);
        // Opened through the opener's own row, because the way back depends on where the settings
        // were opened from.
        m.activate(c.opened_from, song_count);
        ASSERT_EQ(m.screen(), Screen::Settings);
        EXPECT_EQ(m.leave_settings(c.paused), c.ends_run);
        EXPECT_EQ(m.screen(), c.back_to);
        EXPECT_EQ(m.cursor(), c.cursor);
    }
}

TEST(Menu, ASettingCuesAndReportsOnlyAChange) {
    Menu m = menu();
    m.show(Screen::Settings, settings_rows, 0);
    ASSERT_TRUE(m.adjust_setting(Setting::Difficulty, +1));
    EXPECT_EQ(m.queued_cues(), std::vector<Cue>{Cue::Change});
    // Each successful step in the loop below clears its own cue. The last call returns false and
    // skips the loop body, so a cue queued by that refused step would still be there for the next
    // check.
    m.clear_cues();
    while (m.adjust_setting(Setting::Difficulty, +1)) m.clear_cues();
    EXPECT_TRUE(m.queued_cues().empty()) << "at the hardest, no change and no cue";
    // A Setting's value doubles as its row number on the settings screen.
    const MenuChoice fullscreen = m.activate(static_cast<std::size_t>(Setting::Fullscreen), 0);
    EXPECT_TRUE(fullscreen.settings_changed);
    EXPECT_EQ(m.activate(0, 0).settings_changed, false) << "the volume row has no press";
}

}  // namespace
}  // namespace velorin
