/*
 * Checks the save folder as a whole: where it lies, what loading gives, and what saving and
 * resetting leave on disk. Loading never fails outwards, since missing or damaged files give
 * defaults or the lines that can still be read, and it writes nothing. Saving replaces a file in
 * one step and first puts an unreadable old one aside under the added suffix .unreadable. Problems
 * are told on standard error, so several tests capture it and compare the exact text.
 */
#include "store/save_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "store/files.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

using testing::get;
using testing::put;
using testing::TempDir;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
  public:
    // A null value means the variable is to be unset. The old value is copied because the pointer
    // from getenv may not survive the setenv that follows.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was not set before is removed again, not set to an empty string.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Just the pointer is kept, so the name must outlive this object; the test below passes string
    // literals.
    const char* name_;
    // Empty means the variable was not set, which differs from one set to "".
    std::optional<std::string> old_;
};

TEST(SaveDir, DefaultPathPrefersDataHomeThenHome) {
    struct Case {
        const char* data_home;
        const char* home;
        const char* expected;
    };
    // An empty variable counts as unset: it falls through to the next choice and would otherwise
    // give a path at the file system's root.
    const Case cases[] = {
        {"/data", "/home/p", "/data/velorin"},
        {nullptr, "/home/p", "/home/p/.local/share/velorin"},
        {"", "/home/p", "/home/p/.local/share/velorin"},
        {nullptr, nullptr, "velorin-save"},
        {"", "", "velorin-save"},
    };
    for (const Case& c : cases) {
        // Both guards end with the loop body, so each row starts from the real environment.
        ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SaveDir::default_path(), std::filesystem::path(c.expected));
    }
}

TEST(SaveDir, EmptyFolderGivesDefaults) {
    TempDir dir;
    // The constructor must not make the folder either, as the last check here covers both it and
    // the loads.
    SaveDir save(dir / "not-yet");
    EXPECT_EQ(save.load_settings(), Settings::defaults());
    EXPECT_TRUE(save.load_scores().empty());
    EXPECT_FALSE(save.read("settings.cfg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "not-yet"));  // loading creates nothing
}

TEST(SaveDir, SavesAndLoadsBack) {
    TempDir dir;
    SaveDir save(dir / "save");
    Settings settings;
    // 0.5 is exact in binary, so the setting can be compared for equality after its trip through
    // decimal text.
    settings.volume = 0.5f;
    settings.difficulty = Difficulty::hard;
    Scores scores;
    scores.record("song.track", 123456);
    ASSERT_TRUE(save.save_settings(settings));
    ASSERT_TRUE(save.save_scores(scores));
    EXPECT_EQ(save.load_settings(), settings);
    EXPECT_EQ(save.load_scores(), scores);
    EXPECT_EQ(get(dir / "save/scores.cfg"), "123456 song.track\n");
}

// One byte that is not UTF-8 costs its own line, never the whole file; loading
// writes nothing.
TEST(SaveDir, AFileWithBadBytesIsReadLineByLine) {
    struct Case {
        std::string_view name;
        std::string file;
        std::string text;  // what `read` gives
    };
    // A line with a bad byte is dropped whole, along with its line end. The last line is dropped
    // too when its final sequence is cut off. A good file comes back unchanged, carriage return
    // and missing final line end included.
    const Case cases[] = {
        {"a bad line among good ones", "1 a\n2 \xff b\n3 c\n4 d\n", "1 a\n3 c\n4 d\n"},
        {"a bad byte at the very start", "\xc0\xaf 12 song\n5 e\n", "5 e\n"},
        {"a cut-off sequence on the last line", "6 f\n7 g\xe2\x82", "6 f\n"},
        {"a good file is read as it is", "8 h\r\n9 i", "8 h\r\n9 i"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put(dir / "scores.cfg", c.file);
        SaveDir save(dir.path());
        EXPECT_EQ(save.read("scores.cfg"), c.text) << c.name;
        EXPECT_EQ(get(dir / "scores.cfg"), c.file) << c.name;
    }

    TempDir dir;
    put(dir / "scores.cfg", "100 one.track\n200 two\xfe.track\n300 three.track\n400 four.track\n");
    put(dir / "settings.cfg", "volume 0.2\n\xff\xfe garbage\ndifficulty hard\n");
    SaveDir save(dir.path());
    const Scores scores = save.load_scores();
    // Four lines less the one with the bad byte. The entry after it must still be there, so
    // reading did not stop at the damage.
    EXPECT_EQ(scores.entries().size(), 3u);
    EXPECT_EQ(scores.best("four.track"), 400u);
    const Settings settings = save.load_settings();
    EXPECT_FLOAT_EQ(settings.volume, 0.2f);
    EXPECT_EQ(settings.difficulty, Difficulty::hard);
}

// The first save over a file that could not be read whole keeps the old one
// beside it (the newest such copy only) and says so once; a save over a file
// that reads whole keeps nothing.
TEST(SaveDir, TheFirstSaveOverAnUnreadableFileKeepsItBeside) {
    TempDir dir;
    const std::string damaged = "100 one.track\n200 two\xfe.track\n";
    put(dir / "scores.cfg", damaged);
    // An older copy is already there, and the new one has to replace it.
    put(dir / "scores.cfg.unreadable", "an older copy");
    SaveDir save(dir.path());
    // The load gives just one.track, as the other line is damaged. Without the copy put aside, the
    // save below would lose that line for good.
    Scores scores = save.load_scores();
    ASSERT_TRUE(scores.record("new.track", 50));

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(save.save_scores(scores));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Kept the unreadable " + (dir / "scores.cfg").string() + " as " +
                       (dir / "scores.cfg.unreadable").string() + "\n");
    EXPECT_EQ(get(dir / "scores.cfg.unreadable"), damaged);
    EXPECT_EQ(get(dir / "scores.cfg"), "50 new.track\n100 one.track\n");

    ::testing::internal::CaptureStderr();
    // The file on disk now reads whole, so a second save stays silent. It must not put the good
    // file aside either, since that would overwrite the only copy of the damaged one.
    ASSERT_TRUE(save.save_scores(scores));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(get(dir / "scores.cfg.unreadable"), damaged);

    put(dir / "settings.cfg", "volume 0.4\n\xff\n");
    ::testing::internal::CaptureStderr();
    // The argument is evaluated first, so the damaged settings are loaded and then saved over: the
    // readable volume goes into the new file and the old bytes go beside it.
    ASSERT_TRUE(save.save_settings(save.load_settings()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("settings.cfg.unreadable"),
              std::string::npos);
    EXPECT_EQ(get(dir / "settings.cfg.unreadable"), "volume 0.4\n\xff\n");
    EXPECT_FLOAT_EQ(save.load_settings().volume, 0.4f);
}

// A saved file far over its limit (a sparse one of 40 GB) is neither read nor
// held: it reads as unreadable, with one line naming the file and the limit,
// and the next save keeps it aside like any unreadable file.
TEST(SaveDir, AFileOverItsLimitReadsAsUnreadable) {
    struct Case {
        std::string_view name;
        std::uintmax_t size;
        std::string_view limit;
    };
    // Two rows are far too large at 40 GiB. The last is 16,777,217 bytes, a single byte over 16
    // MiB, so it checks the edge of the limit itself.
    const Case cases[] = {
        {"settings.cfg", std::uintmax_t{40} << 30, "1 MiB"},
        {"scores.cfg", std::uintmax_t{40} << 30, "16 MiB"},
        {"scores.cfg", (std::uintmax_t{16} << 20) + 1, "16 MiB"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir / std::string(c.name);
        // The file starts with a valid score line, so a read that stopped at the limit and used
        // what it had would give a score and fail the test.
        put(path, "1 song\n");
        std::error_code error;
        std::filesystem::resize_file(path, c.size, error);
        // Growing the file takes no real disk space where sparse files are supported. Elsewhere it
        // may fail, and the whole test is skipped.
        if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
        SaveDir save(dir.path());
        ::testing::internal::CaptureStderr();
        // Both loads run for each row. One of the two files is missing and gives no message, so
        // the text captured must be the single line about the large one.
        EXPECT_EQ(save.load_settings(), Settings::defaults());
        EXPECT_TRUE(save.load_scores().empty());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "Cannot read " + path.string() + ": larger than its limit of " +
                           std::string(c.limit) + "\n")
            << c.name;

        ::testing::internal::CaptureStderr();
        Scores scores;
        ASSERT_TRUE(scores.record("x", 1));
        EXPECT_TRUE(c.name == "settings.cfg" ? save.save_settings(Settings::defaults())
                                             : save.save_scores(scores));
        (void)::testing::internal::GetCapturedStderr();
        // The copy has the full size, so the old file was kept whole and not cut to the limit.
        EXPECT_EQ(std::filesystem::file_size(path.string() + ".unreadable"), c.size) << c.name;
        EXPECT_LT(std::filesystem::file_size(path), 1000u) << c.name;  // a fresh small file
    }
}

// Every song keeps its own best score, whatever its file name holds: no name
// can add or split a line of scores.cfg.
TEST(SaveDir, BestScoresOfOddFileNamesReadBackUnderTheirOwnSong) {
    // Some names could be taken for the file's own syntax: "99 fake.track" looks like a score and
    // a key, and the one with a literal backslash and n must not come back with a line break.
    const std::string names[] = {
        "line\nbreak.track",
        "tab\there.track",
        "carriage\rreturn.track",
        " leading.track",
        "trailing.track ",
        "  both  ",
        "back\\slash\\n.track",
        "esc\x1b[31m.track",
        "plain.track",
        "99 fake.track",
        "#piano",
    };
    TempDir dir;
    SaveDir save(dir.path());
    Scores scores;
    // The scores run from 1001 to 1011, a different one for each name, so two names that fell
    // together or changed places would show.
    std::uint32_t score = 1000;
    for (const std::string& name : names) ASSERT_TRUE(scores.record(name, ++score)) << name;
    ASSERT_TRUE(save.save_scores(scores));
    const std::string text = get(dir / "scores.cfg");
    // One line end for each name means that no name broke its line. ssize is signed, like the
    // result of count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ssize(names)) << text;
    EXPECT_TRUE(files::is_utf8(text));
    EXPECT_EQ(text.find('\t'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    const Scores loaded = save.load_scores();
    EXPECT_EQ(loaded, scores);
    // The counter starts over so that the same walk over the names gives the same scores.
    score = 1000;
    for (const std::string& name : names) EXPECT_EQ(loaded.best(name), ++score) << name;
}

TEST(SaveDir, InterruptedSaveLeavesTheOldFileInCharge) {
    // A crash before the rename leaves the finished old file and a stray
    // temporary one; only the old file is read, and the next save tidies up.
    TempDir dir;
    put(dir / "settings.cfg", "volume 0.3\n");
    // The stray file is cut off in the middle of a word and has another volume, so reading it by
    // mistake would show as 0.9.
    put(dir / "settings.cfg.tmp", "volume 0.9\nfulls");
    SaveDir save(dir.path());
    EXPECT_FLOAT_EQ(save.load_settings().volume, 0.3f);
    ASSERT_TRUE(save.save_settings(Settings::defaults()));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg.tmp"));
    EXPECT_EQ(save.load_settings(), Settings::defaults());
}

TEST(SaveDir, FailedSaveIsReportedAndKeepsNothingHalfDone) {
    TempDir dir;
    std::filesystem::create_directories(dir / "scores.cfg");  // cannot be replaced
    std::filesystem::create_directories(dir / "settings.cfg");
    SaveDir save(dir.path());
    Scores scores;
    scores.record("x", 1);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save.save_scores(scores));
    EXPECT_FALSE(save.save_settings(Settings::defaults()));
    std::string err = ::testing::internal::GetCapturedStderr();
    // rfind from position 0 asks whether the text starts with this message.
    EXPECT_EQ(err.rfind("Failed to save scores: ", 0), 0u) << err;
    EXPECT_NE(err.find("\nFailed to save settings: "), std::string::npos) << err;
    // Two line ends for two failed saves: each is reported on a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "scores.cfg"));
}

TEST(SaveDir, FailedSaveWithAFullStandardErrorStillReturns) {
    TempDir dir;
    std::filesystem::create_directories(dir / "settings.cfg/inner");
    // Writes to /dev/full fail as if the disk were full, so the report of the failed save cannot
    // be written either.
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    // Text still in the buffer goes out before descriptor 2 is swapped, and the duplicate made
    // next is what brings the real standard error back afterwards.
    std::fflush(stderr);
    int saved = ::dup(2);
    ::dup2(full, 2);
    // Starts as true, so the false checked at the end can only come from the save.
    bool result = true;
    EXPECT_NO_THROW(result = SaveDir(dir.path()).save_settings(Settings::defaults()));
    ::dup2(saved, 2);
    ::close(saved);
    ::close(full);
    // Checked after standard error is restored, so a failure message can be seen.
    EXPECT_FALSE(result);
}

TEST(SaveDir, ResetRemovesWhatWasAskedFor) {
    struct Case {
        bool settings, progress;
        bool settings_left, scores_left, cache_left;
    };
    // The onset cache goes only when both settings and progress are reset; either one alone leaves
    // it.
    const Case cases[] = {
        {false, false, true, true, true},
        {true, false, false, true, true},
        {false, true, true, false, true},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put(dir / "settings.cfg", "volume 0.1\n");
        put(dir / "scores.cfg", "1 a\n");
        put(dir / "accuracy.cfg", "50.00 1 a\n");
        put(dir / "modes.cfg", "piano a\n");
        put(dir / "onset-cache/a.onsets", "x");
        put(dir / "songs/mine.track", "# Mine\n");
        EXPECT_TRUE(SaveDir(dir.path()).reset(c.settings, c.progress));
        EXPECT_EQ(std::filesystem::exists(dir / "settings.cfg"), c.settings_left);
        EXPECT_EQ(std::filesystem::exists(dir / "modes.cfg"), c.settings_left)
            << "the chosen song modes are settings";
        EXPECT_EQ(std::filesystem::exists(dir / "scores.cfg"), c.scores_left);
        EXPECT_EQ(std::filesystem::exists(dir / "accuracy.cfg"), c.scores_left)
            << "the accuracies of the best scores go with them";
        EXPECT_EQ(std::filesystem::exists(dir / "onset-cache"), c.cache_left);
        // The player's own songs stay in all four cases, even after a full reset.
        EXPECT_TRUE(std::filesystem::exists(dir / "songs/mine.track"));
    }
}

TEST(SaveDir, ResetOfMissingFilesCarriesOn) {
    TempDir dir;
    put(dir / "onset-cache/a.onsets", "x");
    // A file that is not there counts as removed, so the reset goes on to the cache.
    EXPECT_TRUE(SaveDir(dir.path()).reset(true, true));  // neither cfg file exists
    EXPECT_FALSE(std::filesystem::exists(dir / "onset-cache"));
    EXPECT_TRUE(SaveDir(dir / "never-made").reset(true, true));
    EXPECT_FALSE(std::filesystem::exists(dir / "never-made"));
}

TEST(SaveDir, AResetThatCannotRemoveAFileSaysWhichAndCarriesOn) {
    // A folder in place of a file cannot be removed as a file, even by root.
    struct Case {
        bool settings, progress;
        std::string folder;  // made in place of this file
        bool settings_left, scores_left;
    };
    // In the first row the settings cannot be removed, yet the scores after them are. In the
    // middle rows the other file stays because its reset was not asked for.
    const Case cases[] = {
        {true, true, "settings.cfg", true, false},
        {true, false, "settings.cfg", true, true},
        {false, true, "scores.cfg", true, true},
        {true, true, "scores.cfg", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir dir;
        std::filesystem::create_directories(dir / c.folder / "inner");
        for (const std::string name : {"settings.cfg", "scores.cfg"}) {
            // The other name gets an ordinary file, so whether it is gone shows if the reset went
            // on past the failure.
            if (name != c.folder) put(dir / name, "1 a\n");
        }
        auto reset = SaveDir(dir.path()).reset(c.settings, c.progress);
        ASSERT_FALSE(reset);
        // The error names the path that could not be removed, and the folder with its content must
        // still be there.
        EXPECT_EQ(reset.error().display(),
                  "cannot remove " + (dir / c.folder).string() + ": Is a directory");
        EXPECT_TRUE(std::filesystem::is_directory(dir / c.folder / "inner"));
        EXPECT_EQ(std::filesystem::exists(dir / "settings.cfg"), c.settings_left);
        EXPECT_EQ(std::filesystem::exists(dir / "scores.cfg"), c.scores_left);
    }
}

}  // namespace
}  // namespace velorin
