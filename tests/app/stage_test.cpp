// Staging a headless game on the screen a screenshot or clip asks for.
#include "app/stage.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/songs/library.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// Sets the four fields these tests vary; the rest of the request keeps its defaults.
capture::ShotRequest shot(const char* screen, std::uint32_t width, std::uint32_t height,
                          float start) {
    capture::ShotRequest request;
    request.screen = screen;
    request.width = width;
    request.height = height;
    request.start_seconds = start;
    return request;
}

class Stage : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_.path();
        // The unnamed stream is destroyed at the end of this statement, which closes the file and
        // puts its text on disk before the song is read.
        std::ofstream(dir_ / "s.track")
            << "# Meta\ntitle Staged\n\n# Songs\n## main\ntempo 60\nlength 30\nlayer Lead\n\n"
               "# Layers\n## Lead\nsine 0 0 1\nsine 4 4 1\nsine 8 7 1\nsine 20 12 1\n";
        auto song = songs::read_song(dir_ / "s.track", std::nullopt);
        ASSERT_TRUE(song.has_value()) << song.error().display();
        game_ = std::make_unique<Game>(Config::builtin(), std::vector<Character>{},
                                       std::vector<songs::LibrarySong>{*song}, std::nullopt);
        // No test here presses a key, so a bot plays the song.
        game_->set_autopilot(true);
    }
    // Declared first and so destroyed last: the game is gone before its folder is.
    velorin::testing::TempDir temp_;
    fs::path dir_;
    std::unique_ptr<Game> game_;
};

TEST_F(Stage, MenuScreensAreShownAtThePictureSize) {
    // One game is staged again and again, so each staging has to work from whatever screen the one
    // before left.
    stage(*game_, shot("songs", 640, 360, 14), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Songs);
    EXPECT_EQ(game_->menu().width(), 640);
    EXPECT_EQ(game_->menu().height(), 360);
    stage(*game_, shot("settings", 640, 360, 14), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Settings);
    EXPECT_EQ(game_->menu().row_count(), static_cast<std::size_t>(settings_rows));
    stage(*game_, shot("characters", 640, 360, 14), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Characters);
    // There is a row although the game was given no characters.
    EXPECT_EQ(game_->menu().row_count(), 1u);
}

TEST_F(Stage, SongScreensAreSteppedToTheStartPosition) {
    stage(*game_, shot("play", 1280, 720, 5), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Play);
    // The tolerance is a little over one step of 1/60 s, about 0.017 s; the 7.5 s make 450 steps.
    EXPECT_NEAR(game_->run().song_time(), 5.0f, 0.02f);  // (5 + 2.5) × 60 steps from −2.5 s
    EXPECT_GT(game_->run().session()->counts()[0] + game_->run().session()->counts()[1] +
                  game_->run().session()->counts()[2],
              0u);

    stage(*game_, shot("pause", 1280, 720, 5), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Pause);
    EXPECT_EQ(game_->menu().row_count(), 4u);

    stage(*game_, shot("loading", 1280, 720, 0), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Loading);

    stage(*game_, shot("results", 1280, 720, 5), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Results);
    // The title comes from the song's own title line, not from the file name s.track.
    EXPECT_EQ(game_->run().results()->title, "Staged");
}

TEST_F(Stage, ARunThatEndsBeforeTheStartPositionStopsThere) {
    // Stepping must end with the song's results instead of going on to 600 s.
    stage(*game_, shot("play", 1280, 720, 600), 0);
    EXPECT_EQ(game_->menu().screen(), Screen::Results);
}

}  // namespace
}  // namespace velorin
