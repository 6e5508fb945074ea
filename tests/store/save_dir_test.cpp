#include "store/save_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace velorin {
namespace {

using testing::get;
using testing::put;
using testing::TempDir;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SaveDir, DefaultPathPrefersDataHomeThenHome) {
    struct Case {
        const char* data_home;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/velorin"},
        {nullptr, "/home/p", "/home/p/.local/share/velorin"},
        {"", "/home/p", "/home/p/.local/share/velorin"},
        {nullptr, nullptr, "velorin-save"},
        {"", "", "velorin-save"},
    };
    for (const Case& c : cases) {
        ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SaveDir::default_path(), std::filesystem::path(c.expected));
    }
}

TEST(SaveDir, EmptyFolderGivesDefaults) {
    TempDir dir;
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

TEST(SaveDir, CorruptFilesReadAsDefaultsAndStayUntouched) {
    TempDir dir;
    const std::string bad_settings = "volume 0.2\n\xff\xfe garbage\n";
    const std::string bad_scores = "\xc0\xaf 12 song\n";
    put(dir / "settings.cfg", bad_settings);
    put(dir / "scores.cfg", bad_scores);
    SaveDir save(dir.path());
    EXPECT_EQ(save.load_settings(), Settings::defaults());
    EXPECT_TRUE(save.load_scores().empty());
    EXPECT_EQ(get(dir / "settings.cfg"), bad_settings);
    EXPECT_EQ(get(dir / "scores.cfg"), bad_scores);
}

TEST(SaveDir, InterruptedSaveLeavesTheOldFileInCharge) {
    // A crash before the rename leaves the finished old file and a stray
    // temporary one; only the old file is read, and the next save tidies up.
    TempDir dir;
    put(dir / "settings.cfg", "volume 0.3\n");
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
    EXPECT_EQ(err.rfind("Failed to save scores: ", 0), 0u) << err;
    EXPECT_NE(err.find("\nFailed to save settings: "), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "scores.cfg"));
}

TEST(SaveDir, FailedSaveWithAFullStandardErrorStillReturns) {
    TempDir dir;
    std::filesystem::create_directories(dir / "settings.cfg/inner");
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    std::fflush(stderr);
    int saved = ::dup(2);
    ::dup2(full, 2);
    bool result = true;
    EXPECT_NO_THROW(result = SaveDir(dir.path()).save_settings(Settings::defaults()));
    ::dup2(saved, 2);
    ::close(saved);
    ::close(full);
    EXPECT_FALSE(result);
}

TEST(SaveDir, ResetRemovesWhatWasAskedFor) {
    struct Case {
        bool settings, progress;
        bool settings_left, scores_left, cache_left;
    };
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
        put(dir / "modes.cfg", "piano a\n");
        put(dir / "onset-cache/a.onsets", "x");
        put(dir / "songs/mine.track", "# Mine\n");
        EXPECT_TRUE(SaveDir(dir.path()).reset(c.settings, c.progress));
        EXPECT_EQ(std::filesystem::exists(dir / "settings.cfg"), c.settings_left);
        EXPECT_EQ(std::filesystem::exists(dir / "modes.cfg"), c.settings_left)
            << "the chosen song modes are settings";
        EXPECT_EQ(std::filesystem::exists(dir / "scores.cfg"), c.scores_left);
        EXPECT_EQ(std::filesystem::exists(dir / "onset-cache"), c.cache_left);
        EXPECT_TRUE(std::filesystem::exists(dir / "songs/mine.track"));
    }
}

TEST(SaveDir, ResetOfMissingFilesCarriesOn) {
    TempDir dir;
    put(dir / "onset-cache/a.onsets", "x");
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
            if (name != c.folder) put(dir / name, "1 a\n");
        }
        auto reset = SaveDir(dir.path()).reset(c.settings, c.progress);
        ASSERT_FALSE(reset);
        EXPECT_EQ(reset.error().display(),
                  "cannot remove " + (dir / c.folder).string() + ": Is a directory");
        EXPECT_TRUE(std::filesystem::is_directory(dir / c.folder / "inner"));
        EXPECT_EQ(std::filesystem::exists(dir / "settings.cfg"), c.settings_left);
        EXPECT_EQ(std::filesystem::exists(dir / "scores.cfg"), c.scores_left);
    }
}

}  // namespace
}  // namespace velorin
