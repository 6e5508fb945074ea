// The game's menus: cursors that wrap, key repeat, the empty song list, the
// settings and their saving, Back, pointer rows, imports and characters.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/menu/rows.hpp"
#include "game/menu/setting_texts.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// The title has three rows, so going up from row 0 lands on row 2 and going down from there
// returns to row 0.
TEST_F(GameTest, CursorsWrapAroundTheRows) {
    auto g = game(3);
    ASSERT_EQ(g->menu().screen(), Screen::Title);
    tap(*g, Key::ArrowUp);
    EXPECT_EQ(g->menu().cursor(), 2u);
    tap(*g, Key::ArrowDown);
    EXPECT_EQ(g->menu().cursor(), 0u);
    EXPECT_EQ(g->menu().queued_cues().size(), 0u);  // played and cleared at the end of each step
}

TEST_F(GameTest, HoldingDownRepeatsAfterTheFirstDelayThenEvery110Ms) {
    auto g = game(8);
    g->open_songs();
    g->handle_key(Key::ArrowDown, true);
    std::vector<int> moved_at;
    std::size_t last = g->menu().cursor();
    // A step is 1/60 s, so the first delay is 22.8 steps and each repeat 6.6. The remainders carry
    // over: moves fall due 22.8, 29.4 and 36 steps after the press and happen on the next whole
    // step, 23, 30 and 36 after step 1. That is why the gaps are 7 and then 6. The next one, due
    // at 42.6, lies past the loop.
    for (int step = 1; step <= 40; ++step) {
        g->update();
        if (g->menu().cursor() != last) moved_at.push_back(step);
        last = g->menu().cursor();
    }
    // The press step, then 0.38 s (23 steps) later, then every 0.11 s.
    EXPECT_EQ(moved_at, (std::vector<int>{1, 24, 31, 37}));
    // Release and a step in between make the second key down a new press. Four moves so far plus
    // this one give row 5 of 8, so wrapping plays no part.
    g->handle_key(Key::ArrowDown, false);
    g->update();
    g->handle_key(Key::ArrowDown, true);
    g->update();
    EXPECT_EQ(g->menu().cursor(), 5u);  // a new press moves at once
}

// With no songs there is no row to flip or start, so Left and Enter must do nothing, while Escape
// still leads back to the characters.
TEST_F(GameTest, AnEmptySongListOnlyGoesBack) {
    auto g = game(0);
    g->open_songs();
    tap(*g, Key::ArrowLeft);
    tap(*g, Key::Enter);
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    EXPECT_FALSE(g->run().session());
    tap(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Characters);
}

TEST_F(GameTest, HoldingLeftOrRightFlipsTheModeOnlyOnThePress) {
    auto g = game(2);
    g->open_songs();
    for (const Key key : {Key::ArrowRight, Key::ArrowLeft}) {
        const SongMode before = g->library().mode_of(0);
        g->handle_key(key, true);
        // 90 steps are 1.5 s. If the mode repeated at the cursor's pace, the press and 11 repeats
        // would make 12 flips, an even number that ends on the old mode and fails the check below.
        steps(*g, 90);  // long past the first repeat and several more
        g->handle_key(key, false);
        g->update();
        EXPECT_NE(g->library().mode_of(0), before) << "one flip for " << key_name(key);
    }
    EXPECT_EQ(g->library().mode_of(0), SongMode::Lanes) << "two presses, two flips";
    EXPECT_EQ(g->menu().cursor(), 0u);
}

TEST_F(GameTest, TheChosenModeOfEachSongIsSavedAndRestoredAtTheNextStart) {
    {
        auto g = game(3, true);
        g->open_songs();
        tap(*g, Key::ArrowDown);
        tap(*g, Key::ArrowRight);  // song 1 to piano
        ASSERT_EQ(g->library().mode_of(1), SongMode::Piano);
        // This sets all the songs to piano without saving it. If it were saved, songs 0 and 2
        // would come back as piano in the next game.
        g->set_all_modes(SongMode::Piano);  // the command line's, for one run only
    }
    ASSERT_TRUE(fs::exists(root_ / "save" / "modes.cfg"));
    // The first game is gone by now, so what this one knows of the modes comes from the file.
    auto again = game(3, true);
    EXPECT_EQ(again->library().mode_of(0), SongMode::Lanes);
    EXPECT_EQ(again->library().mode_of(1), SongMode::Piano);
    EXPECT_EQ(again->library().mode_of(2), SongMode::Lanes);

    // A song listed later under a chosen name, and a word of another version.
    put("save/modes.cfg", "piano song2.track\nharp song0.track\n");
    // Starts without songs, so the saved modes must be kept until set_listings brings the songs
    // they belong to.
    auto listed = game(0, true);
    std::vector<songs::Listing> listings;
    for (std::size_t i = 0; i < 3; ++i)
        listings.push_back({song(fmt_name(i)), songs::SongSource::Assets, {}});
    listed->set_listings(std::move(listings));
    EXPECT_EQ(listed->library().mode_of(0), SongMode::Lanes) << "unknown words are skipped";
    EXPECT_EQ(listed->library().mode_of(2), SongMode::Piano);
    // The settings file keeps its rows: older versions read it as before.
    EXPECT_FALSE(fs::exists(root_ / "save" / "settings.cfg"));
}

TEST_F(GameTest, LeftOrRightFlipsTheSelectedSongsModeOnce) {
    auto g = game(2);
    g->open_songs();
    // Both keys go down before a single step. Two flips would cancel out and leave Lanes, so Piano
    // shows that the step made one.
    g->handle_key(Key::ArrowLeft, true);
    g->handle_key(Key::ArrowRight, true);
    g->update();
    EXPECT_EQ(g->library().mode_of(0), SongMode::Piano);
    EXPECT_EQ(g->library().mode_of(1), SongMode::Lanes);
    EXPECT_EQ(g->menu().cursor(), 0u);
}

// Volume moves by 0.05 within 0 to 1 and offsets by 5 within -200 to 200. The last step is cut
// short at the end of the range: 198 goes to 200, not 203. Difficulty stops at its ends instead of
// wrapping, and an offset of zero is shown with a plus sign.
TEST(SettingSteps, ClampAndRound) {
    EXPECT_FLOAT_EQ(step_volume(0.98f, +1), 1.0f);
    EXPECT_FLOAT_EQ(step_volume(0.03f, -1), 0.0f);
    EXPECT_FLOAT_EQ(step_volume(0.5f, +1), 0.55f);
    EXPECT_EQ(step_offset(198, +1), 200);
    EXPECT_EQ(step_offset(-200, -1), -200);
    EXPECT_EQ(step_difficulty(Difficulty::hard, +1), Difficulty::hard);
    EXPECT_EQ(step_difficulty(Difficulty::easy, -1), Difficulty::easy);
    EXPECT_EQ(volume_text(0.55f), "55%");
    EXPECT_EQ(offset_text(5), "+5 ms");
    EXPECT_EQ(offset_text(-10), "-10 ms");
    EXPECT_EQ(offset_text(0), "+0 ms");
    EXPECT_EQ(difficulty_text(Difficulty::normal), "Normal");
}

TEST_F(GameTest, ChangedSettingsAreSavedAtOnceAndUnchangedOnesAreNot) {
    auto g = game(1, true);
    const fs::path file = root_ / "save" / "settings.cfg";
    g->adjust_setting(Setting::Volume, +1);  // already 1.0: nothing changes
    EXPECT_FALSE(fs::exists(file));
    g->adjust_setting(Setting::Difficulty, +1);
    ASSERT_TRUE(fs::exists(file));
    // A new SaveDir reads the file again, so this checks what is on disk and not what the menu
    // holds in memory.
    EXPECT_EQ(SaveDir(root_ / "save").load_settings().difficulty, Difficulty::hard);
    g->adjust_setting(Setting::NoteOffset, -1);
    EXPECT_EQ(SaveDir(root_ / "save").load_settings().note_offset_ms, -5);
}

TEST_F(GameTest, PianoSoundCyclesThroughSongDefaultAndTheInstruments) {
    auto g = game(1);
    // Calling front or back on an empty list is undefined, so the test stops here if there are no
    // instruments.
    ASSERT_FALSE(g->menu().instruments().empty());
    EXPECT_EQ(g->menu().sound_text(), "Song default");
    g->adjust_setting(Setting::PianoSound, +1);
    EXPECT_EQ(g->menu().settings().sound, g->menu().instruments().front().name);
    EXPECT_EQ(g->menu().sound_text(), g->menu().instruments().front().label);
    g->adjust_setting(Setting::PianoSound, -1);
    // The first step down returns to "Song default", the second wraps round to the last
    // instrument.
    g->adjust_setting(Setting::PianoSound, -1);
    EXPECT_EQ(g->menu().settings().sound, g->menu().instruments().back().name);
}

TEST_F(GameTest, SettingsReturnToWhereTheyWereOpenedFrom) {
    auto g = game(1);
    g->activate(1);  // title: Settings
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    g->activate(static_cast<std::size_t>(Setting::Back));
    EXPECT_EQ(g->menu().screen(), Screen::Title);
    // Back returns to the row that opened the settings, not to the top of the screen.
    EXPECT_EQ(g->menu().cursor(), 1u);

    g->start_song(0);
    g->press_pause();
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    g->activate(2);  // pause: Settings
    ASSERT_EQ(g->menu().screen(), Screen::Settings);
    g->back();
    EXPECT_EQ(g->menu().screen(), Screen::Pause);
    EXPECT_EQ(g->menu().cursor(), 2u);
    // Opening the settings from the pause menu must not end the paused run.
    EXPECT_TRUE(g->run().session());
}

TEST_F(GameTest, TitleRowsLeadToCharactersSettingsAndQuit) {
    auto g = game(1);
    g->activate(0);
    EXPECT_EQ(g->menu().screen(), Screen::Characters);
    // The fixture passes no characters, so one placeholder row stands in their place. It can still
    // be activated, and the way to the songs stays open.
    EXPECT_EQ(g->menu().row_count(), 1u);  // the placeholder
    g->activate(0);
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    g->back();
    g->back();
    EXPECT_EQ(g->menu().screen(), Screen::Title);
    g->activate(2);
    // Quit is a request that is read from outside; the game object goes on existing.
    EXPECT_TRUE(g->menu().quit_requested());
}

TEST(MenuRows, LieWhereTheScreensDrawThem) {
    // The values are the screen, its row count, the cursor and the window's width and height.
    // Title rows are 46 high and start at 300, so row 1 lies at 346, and the width of 520 is
    // centred: (1280 - 520) / 2 = 380.
    const auto title = menu_rows({Screen::Title, 3, 0, 1280, 720});
    ASSERT_EQ(title.size(), 3u);
    EXPECT_EQ(title[1].rect, (Rect{380, 346, 520, 46}));
    // Twice the size: everything scales by 2.
    EXPECT_EQ(menu_rows({Screen::Title, 3, 0, 2560, 1440})[0].rect, (Rect{760, 600, 1040, 92}));
    // Ten songs with the cursor on the eighth: rows 4 to 9 are shown.
    const auto songs = menu_rows({Screen::Songs, 10, 7, 1280, 720});
    // Six rows are drawn. The first is the cursor less 3, kept between 0 and the count less 6:
    // cursor 7 of 10 gives 4, cursor 1 gives 0, and cursor 9 gives 4 rather than 6.
    ASSERT_EQ(songs.size(), 6u);
    EXPECT_EQ(songs.front().index, 4u);
    EXPECT_FLOAT_EQ(songs.front().rect.y, 215);
    EXPECT_EQ(first_visible_song(1, 10), 0u);
    EXPECT_EQ(first_visible_song(9, 10), 4u);
    // Pause: max(720 / 2 − 23 × 4 + 50, 150) = 318.
    EXPECT_FLOAT_EQ(menu_rows({Screen::Pause, 4, 0, 1280, 720})[0].rect.y, 318);
    // Three characters fit at full size: slots of 116 every 150, centred.
    const auto slots = menu_rows({Screen::Characters, 3, 0, 1280, 720});
    ASSERT_EQ(slots.size(), 3u);
    // Three slots span 2 * 150 + 116 = 416, which is centred in the window.
    EXPECT_EQ(slots[0].rect, (Rect{(1280 - 416) / 2.0f, 500, 116, 116}));
    EXPECT_FLOAT_EQ(slots[2].rect.x - slots[0].rect.x, 300);
    // Twelve do not: the slots shrink to fit the window less 80.
    const auto twelve = menu_rows({Screen::Characters, 12, 0, 1280, 720});
    ASSERT_EQ(twelve.size(), 12u);
    // At full size twelve slots would need 11 * 150 + 116 = 1766, more than the 1200 there are.
    EXPECT_NEAR(twelve.back().rect.x + twelve.back().rect.w - twelve.front().rect.x, 1200, 0.01);
    // Past thirteen the strip scrolls, keeping the cursor in its middle, and
    // leaves room at its ends for the arrows; a wider window shows no more.
    struct Strip {
        std::size_t count, cursor;
        float width;
        std::size_t first;
    };
    // The first slot is the cursor less 6, kept between 0 and the count less 13. With 20
    // characters, cursor 10 gives 4 and cursor 19 gives 7 rather than 13. Cursor 500 gives 494 at
    // both widths.
    for (const Strip c : {Strip{20, 0, 1280, 0}, Strip{20, 10, 1280, 4}, Strip{20, 19, 1280, 7},
                          Strip{1000, 500, 1280, 494}, Strip{1000, 500, 3840, 494}}) {
        const auto strip = menu_rows({Screen::Characters, c.count, c.cursor, c.width, 720});
        ASSERT_EQ(strip.size(), max_character_slots) << c.cursor;
        EXPECT_EQ(strip.front().index, c.first) << c.cursor;
        EXPECT_EQ(strip.back().index, c.first + max_character_slots - 1) << c.cursor;
        // The free room at either end is 80 at a width of 1280 and grows with it, to 240 at 3840.
        // The 0.01 allows for float rounding.
        EXPECT_GE(strip.front().rect.x, 80 * c.width / 1280 - 0.01f) << c.cursor;
        EXPECT_LE(strip.back().rect.x + strip.back().rect.w, c.width - 80 * c.width / 1280 + 0.01f)
            << c.cursor;
    }
    // During play there are no rows, so the pointer has nothing to select.
    EXPECT_TRUE(menu_rows({Screen::Play, 0, 0, 1280, 720}).empty());
}

TEST_F(GameTest, PointerSelectsWithACueAndActivatesOnPress) {
    auto g = game(1);
    g->pointer_moved({640, 310});  // where the pointer rests as the window opens
    EXPECT_EQ(g->menu().cursor(), 0u);
    g->pointer_moved({640, 350});  // title row 1
    EXPECT_EQ(g->menu().cursor(), 1u);
    // No step has run since the move, so the cue is still queued. An update would have cleared it.
    EXPECT_EQ(g->menu().queued_cues(), (std::vector<Cue>{Cue::Move}));
    g->pointer_moved({640, 360});  // the same row: no second cue
    EXPECT_EQ(g->menu().queued_cues().size(), 1u);
    // The cursor is on row 1, but the press falls on row 0 and opens the characters: it acts on
    // the row under the pointer.
    g->pointer_pressed({640, 310});
    EXPECT_EQ(g->menu().screen(), Screen::Characters);
    g->pointer_pressed({5, 5});  // no row
    EXPECT_EQ(g->menu().screen(), Screen::Characters);
}

TEST_F(GameTest, TheFirstMotionOnlyRecordsWhereThePointerIs) {
    // The pointer rests on "Quit" when the window opens; the keyboard picks Play.
    auto g = game(1);
    const Rect quit = g->menu().rows()[2].rect;
    g->pointer_moved({quit.x + 10, quit.y + 10});
    // The pointer has moved now, but within the row where it was first seen, so the keyboard's
    // choice stays.
    g->pointer_moved({quit.x + 11, quit.y + 10});  // a jiggle within the row
    EXPECT_EQ(g->menu().cursor(), 0u);
    EXPECT_TRUE(g->menu().queued_cues().empty());
    const Rect settings = g->menu().rows()[1].rect;
    g->pointer_moved({settings.x + 10, settings.y + 10});  // a real move onto another row
    EXPECT_EQ(g->menu().cursor(), 1u);
}

// Where the song list's drawn row `slot` (0 at the top) lies, and a point in it.
Point in_slot(const Game& game, std::size_t slot, float dx = 0) {
    // Asks for the rows anew at each call, because a selection may have scrolled them. The checked
    // at() throws for a slot that is not drawn.
    const Rect r = game.menu().rows().at(slot).rect;
    return {r.x + r.w / 2 + dx, r.y + r.h / 2};
}

TEST_F(GameTest, TheSongListStaysPutUnderARestingPointer) {
    // Rows 5 and 6 of what is drawn, where each selection scrolls the list.
    for (const std::size_t slot : {4u, 5u}) {
        auto g = game(12);
        g->open_songs();
        // The first motion is merely recorded, so the next one is the move that selects.
        g->pointer_moved(in_slot(*g, 0));
        g->pointer_moved(in_slot(*g, slot));
        const std::size_t chosen = g->menu().cursor();
        EXPECT_EQ(chosen, slot) << "moving onto a row selects it";
        // Choosing song 4 in slot 4 scrolls the list so that slot 4 shows song 5. If every motion
        // chose the song now under the pointer, each jiggle would push the list further down.
        for (int jiggle = 1; jiggle <= 6; ++jiggle)
            g->pointer_moved(in_slot(*g, slot, static_cast<float>(jiggle % 2)));
        EXPECT_EQ(g->menu().cursor(), chosen)
            << "the list scrolled under the pointer, slot " << slot;
        // Read before the move, because the move scrolls the list again. After song 5 is chosen in
        // slot 5, slot 4 shows song 6, and that is the one to be selected.
        const std::size_t above = g->menu().rows()[slot - 1].index;
        g->pointer_moved(in_slot(*g, slot - 1));
        EXPECT_EQ(g->menu().cursor(), above) << "moving onto the row above selects what it shows";
    }
}

TEST_F(GameTest, TheWheelScrollsTheSongListWithTheCursor) {
    auto g = game(12);
    g->open_songs();
    g->pointer_moved(in_slot(*g, 2));
    struct Case {
        int notches;
        std::size_t cursor;
        std::size_t first_row;
        const char* shows;
    };
    // The cases build on each other, starting from cursor 0: 1, then 6, then 26 cut to 11, then 8,
    // then -22 cut to 0. Positive notches go down, and unlike the arrow keys the wheel does not
    // wrap.
    for (const Case c : {Case{1, 1, 0, "one notch down"}, Case{5, 6, 3, "the list follows"},
                         Case{20, 11, 6, "stops at the last song"}, Case{-3, 8, 5, "back up"},
                         Case{-30, 0, 0, "stops at the first"}}) {
        g->pointer_scrolled(c.notches);
        EXPECT_EQ(g->menu().cursor(), c.cursor) << c.shows;
        EXPECT_EQ(g->menu().rows().front().index, c.first_row) << c.shows;
        // The list has moved under the pointer, but the pointer is still in the same slot, so this
        // must not select the song now shown there.
        g->pointer_moved(in_slot(*g, 2, 1));  // a jiggle after the scroll keeps the cursor
        EXPECT_EQ(g->menu().cursor(), c.cursor) << c.shows;
    }
    g->open_title();
    g->pointer_scrolled(1);
    EXPECT_EQ(g->menu().cursor(), 0u) << "the wheel scrolls the song list only";
}

TEST_F(GameTest, ImportingNeedsASaveFolderAndReplacesASongOfTheSameName) {
    auto headless = game(1);
    EXPECT_EQ(headless->import_dropped(put("drop/x.track", short_song)).error().display(),
              "No save folder to import into");

    auto g = game(2, true);
    // Keeps the song from its first blank line on, which replaces the Meta section and leaves the
    // notes as they were.
    const std::string other = "# Meta\ntitle Other\n" + short_song.substr(short_song.find("\n\n"));
    const auto imported = g->import_dropped(put("drop/song1.track", other));
    ASSERT_TRUE(imported.has_value()) << imported.error().display();
    EXPECT_EQ(*imported, "Imported Other");
    // The dropped file is named like the second song, so it takes that song's place and the count
    // stays at 2.
    ASSERT_EQ(g->library().songs().size(), 2u);
    EXPECT_EQ(g->library().songs()[1].chart.title, "Other");
    EXPECT_EQ(g->library().source_of(1), songs::SongSource::Imported);
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    EXPECT_EQ(g->menu().cursor(), 1u);

    EXPECT_TRUE(g->import_dropped(put("drop/new.track", short_song)).has_value());
    EXPECT_EQ(g->library().songs().size(), 3u);
    // A new name adds a song, and the cursor moves to it.
    EXPECT_EQ(g->menu().cursor(), 2u);
    EXPECT_FALSE(g->import_dropped(put("drop/notes.txt", "hello")).has_value());
}

TEST_F(GameTest, ADroppedFileIsImportedOffTheStepAndRefusedDropsLeaveNothing) {
    auto g = game(1, true);
    // A sparse file far past what a recording may be: refused before any copy.
    const fs::path huge = put("drop/huge.wav", "");
    // The wide type is needed because 3 << 30 overflows an int.
    fs::resize_file(huge, std::uintmax_t{3} << 30);
    g->drop_file(huge);
    g->drop_file(put("drop/fresh.track", short_song));
    // Both notices are there before any step has run. Taking them empties the list, so the later
    // call returns just the results.
    std::vector<std::string> notices = g->take_notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], "Importing huge.wav …");
    EXPECT_EQ(notices[1], "Importing fresh.track …");
    ::testing::internal::CaptureStderr();
    // The results are picked up by update, so the loop keeps stepping while the import works. It
    // gives up after 2000 waits of 5 ms, about ten seconds, instead of hanging.
    for (int i = 0; i < 2000 && g->importing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g->update();
    }
    ::testing::internal::GetCapturedStderr();
    // Checked after stderr is released, because a failing ASSERT returns from the test and would
    // leave it captured.
    ASSERT_FALSE(g->importing());
    notices = g->take_notices();
    // The results come in the order of the drops, the refused file first. Its failure does not
    // keep the second file from being imported.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(
        notices[0].starts_with("Import failed: " + huge.string() + " is no playable song: "))
        << notices[0];
    EXPECT_EQ(notices[1], "Imported Short");
    EXPECT_FALSE(fs::exists(root_ / "save/songs/huge.wav"));
    EXPECT_TRUE(fs::exists(root_ / "save/songs/fresh.track"));
    ASSERT_EQ(g->library().songs().size(), 2u);
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    EXPECT_EQ(g->menu().cursor(), 1u);
}

TEST_F(GameTest, DroppedFoldersAndVanishedFilesGiveAReasonAndChangeNothing) {
    auto g = game(1, true);
    fs::create_directories(root_ / "drop" / "folder.track");
    // A plain folder, a folder named like a song, and two missing files, one with a song's ending
    // and one with a recording's.
    const std::vector<fs::path> drops = {root_ / "drop", root_ / "drop" / "folder.track",
                                         root_ / "drop" / "gone.track",
                                         root_ / "drop" / "gone.wav"};
    for (const fs::path& drop : drops) {
        const auto imported = g->import_dropped(drop);
        ASSERT_FALSE(imported.has_value()) << drop;
        EXPECT_FALSE(imported.error().display().empty());
        // The reason has to fit on one line.
        EXPECT_EQ(imported.error().display().find('\n'), std::string::npos)
            << imported.error().display();
    }
    EXPECT_EQ(g->library().songs().size(), 1u);
    // A successful import opens the song list, so still being on the title shows that nothing was
    // taken in.
    EXPECT_EQ(g->menu().screen(), Screen::Title);
}

TEST_F(GameTest, AnUnknownCharacterNamesThePlayableOnes) {
    auto g = game(1);
    // The game was built without characters, yet nilo is playable and is the name offered in the
    // message.
    EXPECT_EQ(g->use_character("mira").error().display(), "Unknown character mira; playable: nilo");
    EXPECT_TRUE(g->use_character("nilo").has_value());
}

}  // namespace
}  // namespace velorin::testing
