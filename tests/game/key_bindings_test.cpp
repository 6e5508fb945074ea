// The key bindings screen through the game's own keys and steps: a row waits
// for the next key, a key bound elsewhere swaps, Escape cancels, the window's
// keys are refused, "Reset to defaults" restores D F J K; every change is
// saved and bound at once, and the chosen keys play the lanes and pause runs
// through the real input path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/menu/key_rebinding.hpp"
#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

class KeysScreen : public GameTest {
  protected:
    // A saving game on the key bindings screen, reached from the title's
    // Settings and the settings' Keys row.
    std::unique_ptr<Game> on_keys_screen() {
        fs::remove_all(root_ / "save");
        auto g = game(1, true);
        tap(*g, Key::ArrowDown);
        tap(*g, Key::Enter);
        EXPECT_EQ(g->menu().screen(), Screen::Settings);
        g->show(Screen::Settings, settings_rows, static_cast<std::size_t>(Setting::Keys));
        tap(*g, Key::Enter);
        EXPECT_EQ(g->menu().screen(), Screen::Keys);
        EXPECT_EQ(g->menu().cursor(), 0u);
        return g;
    }

    // Moves to a row and presses Enter on it.
    static void choose(Game& g, std::size_t row) {
        g.show(Screen::Keys, keys_rows, row);
        tap(g, Key::Enter);
    }

    std::string saved() const {
        std::ifstream file(root_ / "save" / "settings.cfg");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static std::string keys_line(const std::string& text) {
        const auto at = text.find("lane_keys ");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }
};

TEST_F(KeysScreen, EnterWaitsForTheNextKeyWhichIsSavedAndBoundAtOnce) {
    auto g = on_keys_screen();
    choose(*g, 0);
    ASSERT_EQ(g->menu().rebinding().waiting(), 0u);
    EXPECT_EQ(keys_view(*g).note, "Lane 1 takes the next key you press (Esc cancels)");
    // The Enter that chose the row repeats while it is held: no new key.
    g->handle_key(Key::Enter, true);
    g->handle_key(Key::Enter, true);
    g->update();
    EXPECT_EQ(g->menu().rebinding().waiting(), 0u);
    g->handle_key(Key::Enter, false);

    // An arrow key is a key like any other here: it neither moves nor chooses.
    tap(*g, Key::ArrowUp);
    EXPECT_FALSE(g->menu().rebinding().waiting());
    EXPECT_EQ(g->menu().cursor(), 0u);
    EXPECT_EQ(g->keys()[0], Key::ArrowUp);
    EXPECT_EQ(g->menu().settings().keys[0], "ArrowUp");
    EXPECT_EQ(keys_line(saved()), "lane_keys ArrowUp KeyF KeyJ KeyK");
    EXPECT_EQ(keys_view(*g).keys[0], "Up");

    // Back in the menus the arrows still move.
    tap(*g, Key::ArrowDown);
    EXPECT_EQ(g->menu().cursor(), 1u);
    tap(*g, Key::ArrowUp);
    EXPECT_EQ(g->menu().cursor(), 0u);
}

TEST_F(KeysScreen, AKeyBoundElsewhereSwapsWithIt) {
    const struct {
        std::size_t row;
        Key key;
        const char* line;
        const char* pause;
        const char* note;
    } cases[] = {
        {0, Key::KeyK, "lane_keys KeyK KeyF KeyJ KeyD", "pause_key Escape",
         "Lane 1 and Lane 4 swapped keys"},
        {2, Key::KeyJ, "lane_keys KeyD KeyF KeyJ KeyK", "pause_key Escape", ""},
        {4, Key::Space, "lane_keys KeyD KeyF KeyJ KeyK", "pause_key Space", ""},
    };
    for (const auto& c : cases) {
        auto g = on_keys_screen();
        choose(*g, c.row);
        tap(*g, c.key);
        EXPECT_EQ(keys_line(saved()), c.line) << c.line;
        EXPECT_NE(saved().find(c.pause), std::string::npos) << c.pause;
        EXPECT_EQ(keys_view(*g).note, c.note);
    }
    // Pause, once on Space, swaps with a lane both ways.
    auto g = on_keys_screen();
    choose(*g, KeysPause);
    tap(*g, Key::Space);
    choose(*g, 1);
    tap(*g, Key::Space);
    EXPECT_EQ(keys_line(saved()), "lane_keys KeyD Space KeyJ KeyK");
    EXPECT_NE(saved().find("pause_key KeyF"), std::string::npos);
}

TEST_F(KeysScreen, EscapeCancelsAndTheWindowsKeysAreRefused) {
    auto g = on_keys_screen();
    choose(*g, 1);
    tap(*g, Key::Escape);
    EXPECT_FALSE(g->menu().rebinding().waiting());
    EXPECT_EQ(g->menu().screen(), Screen::Keys) << "Escape only gave up the wait";
    EXPECT_EQ(g->keys(), default_chosen_keys);
    EXPECT_FALSE(std::filesystem::exists(root_ / "save" / "settings.cfg"));
    tap(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Settings) << "then it leaves";
    EXPECT_EQ(g->menu().cursor(), static_cast<std::size_t>(Setting::Keys));

    g->show(Screen::Keys, keys_rows, 0);
    choose(*g, 2);
    for (const Key key : {Key::F11, Key::F12, Key::PrintScreen}) {
        tap(*g, key);
        EXPECT_EQ(g->menu().rebinding().waiting(), 2u) << "still waiting";
    }
    EXPECT_EQ(keys_view(*g).note, "Print Screen is kept by the game");
    // Pause on Escape cannot take a lane's key: the lane would get Escape.
    tap(*g, Key::Escape);
    choose(*g, KeysPause);
    tap(*g, Key::KeyF);
    EXPECT_EQ(g->menu().rebinding().waiting(), KeysPause);
    EXPECT_EQ(keys_view(*g).note, "F plays Lane 2, and Escape cannot");
    EXPECT_EQ(g->keys(), default_chosen_keys);
    // A gamepad's Back (like any Back) gives up the wait too.
    g->back();
    EXPECT_FALSE(g->menu().rebinding().waiting());
    EXPECT_EQ(g->menu().screen(), Screen::Keys);
}

TEST_F(KeysScreen, ResetRestoresTheDefaultsAndBackLeaves) {
    auto g = on_keys_screen();
    choose(*g, 0);
    tap(*g, Key::KeyA);
    choose(*g, KeysPause);
    tap(*g, Key::KeyQ);
    ASSERT_EQ(keys_line(saved()), "lane_keys KeyA KeyF KeyJ KeyK");
    choose(*g, KeysReset);
    EXPECT_EQ(g->keys(), default_chosen_keys);
    EXPECT_EQ(keys_line(saved()), "lane_keys KeyD KeyF KeyJ KeyK");
    EXPECT_NE(saved().find("pause_key Escape"), std::string::npos);
    EXPECT_EQ(keys_view(*g).keys, (std::array<std::string, 5>{"D", "F", "J", "K", "Escape"}));
    choose(*g, KeysBack);
    EXPECT_EQ(g->menu().screen(), Screen::Settings);
    EXPECT_EQ(g->menu().cursor(), static_cast<std::size_t>(Setting::Keys));
}

// Steps until the song time reaches `time`.
void run_until(Game& game, float time) {
    for (int i = 0;
         i < 100000 && game.menu().screen() == Screen::Play && game.run().song_time() < time; ++i)
        game.update();
}

TEST_F(KeysScreen, TheChosenKeysPlayTheLanesAndPause) {
    auto g = on_keys_screen();
    const Key chosen[] = {Key::ArrowLeft, Key::ArrowDown, Key::ArrowUp, Key::ArrowRight};
    for (std::size_t lane = 0; lane < 4; ++lane) {
        choose(*g, lane);
        tap(*g, chosen[lane]);
    }
    choose(*g, KeysPause);
    tap(*g, Key::Space);
    ASSERT_EQ(keys_line(saved()), "lane_keys ArrowLeft ArrowDown ArrowUp ArrowRight");

    g->start_song(0);
    const Chart chart = g->chart_of(0);
    ASSERT_EQ(chart.notes.size(), 4u);
    // D, F, J and K play nothing now.
    run_until(*g, chart.notes[0].time - 0.3f);
    tap(*g, Key::KeyD);
    EXPECT_FALSE(g->run().effects().held[0]);
    for (const ChartNote& note : chart.notes) {
        run_until(*g, note.time - 0.5f / 60);
        g->handle_key(chosen[note.lane], true);
        g->update();
        EXPECT_TRUE(g->run().effects().held[note.lane]) << "lane " << note.lane;
        g->handle_key(chosen[note.lane], false);
    }
    EXPECT_EQ(g->run().session()->counts()[0], 4u) << "four Perfects";

    // Space pauses and resumes; Escape pauses as ever.
    tap(*g, Key::Space);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    tap(*g, Key::Space);
    EXPECT_EQ(g->menu().screen(), Screen::Play) << "Space is also Enter's Confirm: Resume";
    tap(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Pause);
}

TEST_F(KeysScreen, APauseKeyThatMovesInTheMenusDoesNotAlsoResume) {
    auto g = on_keys_screen();
    choose(*g, KeysPause);
    tap(*g, Key::ArrowDown);
    g->start_song(0);
    steps(*g, 10);
    tap(*g, Key::ArrowDown);
    ASSERT_EQ(g->menu().screen(), Screen::Pause);
    EXPECT_EQ(g->menu().cursor(), 0u);
    tap(*g, Key::ArrowDown);
    EXPECT_EQ(g->menu().screen(), Screen::Pause) << "Down moves the pause menu's cursor";
    EXPECT_EQ(g->menu().cursor(), 1u);
}

TEST_F(KeysScreen, PPausesOnlyWhileNoLanePlaysOnIt) {
    for (const bool p_on_lane : {false, true}) {
        auto g = on_keys_screen();
        if (p_on_lane) {
            choose(*g, 3);
            tap(*g, Key::KeyP);
        }
        g->start_song(0);
        steps(*g, 10);
        tap(*g, Key::KeyP);
        EXPECT_EQ(g->menu().screen() == Screen::Pause, !p_on_lane) << p_on_lane;
    }
}

TEST_F(KeysScreen, SavedKeysAreBoundAtStartAndABadChoiceGivesTheDefaults) {
    const struct {
        const char* lines;
        ChosenKeys keys;
    } cases[] = {
        {"lane_keys KeyA KeyS KeyL Semicolon\npause_key KeyQ\n",
         {Key::KeyA, Key::KeyS, Key::KeyL, Key::Semicolon, Key::KeyQ}},
        {"lane_keys KeyA KeyS KeyA Semicolon\n", default_chosen_keys},
        {"lane_keys KeyA KeyS KeyL Wobble\n", default_chosen_keys},
        {"lane_keys KeyA KeyS KeyL Semicolon\npause_key KeyS\n", default_chosen_keys},
        // A file from before the keys could be chosen.
        {"volume 0.800\nfullscreen false\nnote_offset_ms 10\ncharacter nilo\nsound \n"
         "difficulty hard\n",
         default_chosen_keys},
    };
    for (const auto& c : cases) {
        put("save/settings.cfg", c.lines);
        auto g = game(1, true);
        EXPECT_EQ(g->keys(), c.keys) << c.lines;
        EXPECT_EQ(g->menu().settings().keys, names_of(c.keys)) << "the screen shows what is bound";
        EXPECT_EQ(saved(), c.lines) << "loading writes nothing";
        g->start_song(0);
        const ChartNote note = g->chart_of(0).notes[0];
        run_until(*g, note.time - 0.5f / 60);
        tap(*g, c.keys[note.lane]);
        EXPECT_EQ(g->run().session()->counts()[0], 1u) << c.lines;
    }
}

}  // namespace
}  // namespace velorin::testing
