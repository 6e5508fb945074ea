// The replay text: written and read back the same, unknown keys kept, and
// every fault a one-line error naming its line; the replays folder keeps the
// best run of each song, mode and difficulty and the last runs.
#include <gtest/gtest.h>

#include <string>

#include "game/replay/replay.hpp"
#include "game/replay/replay_files.hpp"
#include "store/files.hpp"
#include "temp_root.hpp"

namespace velorin::testing {
namespace {

namespace fs = std::filesystem;

Replay sample() {
    Replay replay;
    replay.song = "fur_elise.track";
    replay.path = "/music/fur_elise.track";
    replay.song_size = 1234;
    // This value is beyond what a double holds exactly, so it survives the round trip only if it
    // is handled as an integer throughout.
    replay.song_modified = 1700000000123456789;
    replay.mode = SongMode::Piano;
    replay.date = "2027-01-03 02:45:10";
    replay.score = 8765432;
    replay.settings.difficulty = Difficulty::hard;
    replay.settings.note_offset_ms = -12;
    replay.settings.note_speed = 2.3f;
    replay.settings.wait_for_keys = true;
    replay.settings.character = "seren";
    replay.practice = PracticeChoice{.speed_percent = 75, .from_bar = 3, .to_bar = 9};
    // Keys the replay has no field for; they must come back as the same pairs in the same order.
    replay.extra = {{"metronome", "on"}, {"practice_count_in", "2"}};
    // A step holds its clock and the events that came with it. The first lies before the song's
    // start and has no events; later key events carry times slightly before their step's clock,
    // since a key can go down between steps.
    replay.steps = {
        {-0.1f, {}},
        {1.0166667f, {{ReplayInput::KeyDown, 12, 1.0049f}, {ReplayInput::KeyDown, 16, 1.0101f}}},
        {1.5f, {{ReplayInput::KeyUp, 12, 1.4901f}, {ReplayInput::Pause, 0, 1.5f}}},
    };
    return replay;
}

TEST(ReplayText, WritesAndReadsBackTheSameReplay) {
    const Replay replay = sample();
    const std::string text = format_replay(replay);
    // The text is checked as well as the round trip, because a writer and reader changed together
    // would still agree with each other while older files stopped loading. The searches begin with
    // a newline so that they match from the start of a line.
    EXPECT_TRUE(text.starts_with("replay 1\nsong fur_elise.track\n")) << text;
    EXPECT_NE(text.find("\npractice_speed 75\npractice_from_bar 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nmetronome on\npractice_count_in 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ndown 12 1.0049\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("volume"), std::string::npos) << text;
    auto read = parse_replay(text);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    EXPECT_EQ(*read, replay);
    // Times read back to the very same floats.
    EXPECT_EQ(read->steps[1].clock, 1.0166667f);
}

TEST(ReplayText, FaultsAreOneLineErrors) {
    const std::string head = "replay 1\nsong a.track\nmode lanes\nevents\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "an empty file is not a replay"},
        {"replay 2\n", "line 1: not a replay (the first line is not \"replay 1\")"},
        {"replay 1\nsong a.track\nmode lanes\n", "no \"events\" line"},
        {"replay 1\nmode lanes\nevents\n", "no \"song\" line"},
        {"replay 1\nsong a\nevents\n", "no \"mode\" line"},
        {"replay 1\nsong a\nmode drums\n", "line 3: mode is lanes or piano, not 'drums'"},
        {"replay 1\nsong a\nsong_size -3\n", "line 3: invalid song_size '-3'"},
        {head + "press 1 0.5\n", "line 5: an event before the first \"at\" line"},
        {head + "at 1\njump 1 0.5\n", "line 6: unknown event 'jump'"},
        {head + "at 1\npress 4 0.5\n", "line 6: invalid lane '4'"},
        {head + "at 1\ndown x 0.5\n", "line 6: invalid key 'x'"},
        {head + "at 1\npress 1 nan\n", "line 6: invalid time 'nan'"},
        {head + "at 1\npress 1\n", "line 6: invalid time ''"},
        {head + "at inf\n", "line 5: invalid clock 'inf'"},
        {head + "at 1\npause now\n", "line 6: pause takes nothing after it"},
        {"replay 1\npractice_speed 300\n", "line 2: invalid practice_speed '300'"},
        {"replay 1\npractice_loop maybe\n", "line 2: practice_loop is yes or no, not 'maybe'"},
    };
    for (const auto& c : cases) {
        auto read = parse_replay(c.text);
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error().display(), c.error) << c.text;
    }
}

class ReplayFolderTest : public TempRootTest {};

TEST_F(ReplayFolderTest, KeepsTheBestPerSongModeAndDifficultyAndTheLastRuns) {
    Replay replay = sample();
    replay.settings.wait_for_keys = false;
    const fs::path save = root_ / "save";
    const fs::path best = best_replay_path(save, replay.song, replay.mode, Difficulty::hard);
    EXPECT_EQ(best.filename(), "best-fur_elise.track-piano-hard.replay");
    // Three runs more than the folder keeps, so old ones have to be removed. All carry the same
    // date, so their file names must differ by something else for the count below to hold.
    for (std::uint32_t run = 0; run < kept_runs + 3; ++run) {
        // Scores rise to 5, then fall; the best keeps the highest.
        replay.score = run <= 5 ? run * 100 : 10;
        // The last argument marks a practice run; these are ordinary ones.
        auto saved = save_replay(save, replay, false);
        ASSERT_TRUE(saved.has_value()) << saved.error().display();
        EXPECT_TRUE(files::is_file(*saved));
    }
    std::size_t runs = 0;
    for (const fs::path& entry : files::list(save / replays_folder)) {
        // The best replay is in the same folder under a "best-" name, so it does not count as a
        // run.
        runs += entry.filename().string().starts_with("run-");
        EXPECT_FALSE(entry.filename().string().ends_with(".tmp"));
    }
    EXPECT_EQ(runs, kept_runs);
    // Run 5 scored 500 and the later ones 10, so a best that merely followed the latest run would
    // show 10.
    EXPECT_EQ(load_replay(best)->score, 500u);

    // A failed or practice run is kept as a run, never as the best.
    replay.score = 9000;
    // 9000 would beat 500, so the flag alone must keep this run from becoming the best. It is
    // cleared again before the practice run, so that each reason is tested by itself.
    replay.failed = true;
    ASSERT_TRUE(save_replay(save, replay, false).has_value());
    replay.failed = false;
    ASSERT_TRUE(save_replay(save, replay, true).has_value());
    EXPECT_EQ(load_replay(best)->score, 500u);
    // Lanes has a best file of its own, so the same score is now kept there.
    replay.mode = SongMode::Lanes;
    ASSERT_TRUE(save_replay(save, replay, false).has_value());
    EXPECT_EQ(
        load_replay(best_replay_path(save, replay.song, SongMode::Lanes, Difficulty::hard))->score,
        9000u);
}

TEST_F(ReplayFolderTest, AFileThatIsNoReplaySaysWhy) {
    const fs::path path = put("x.replay", "replay 1\nsong a\nmode lanes\nevents\nat x\n");
    auto read = load_replay(path);
    ASSERT_FALSE(read.has_value());
    // load_replay puts the file's path before the parser's message, which still names the line.
    EXPECT_EQ(read.error().display(), path.string() + ": line 5: invalid clock 'x'");
}

}  // namespace
}  // namespace velorin::testing
