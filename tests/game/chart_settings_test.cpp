/*
 * Checks how chart settings are read, first from text in memory through ChartSettings::parse, then
 * from disk through ChartSettings::for_song, which finds the settings file from a song's path.
 * Both return either settings or an error with a display text. Absent settings and unreadable
 * files give the defaults, while readable text with a bad value gives an error. The disk tests
 * share a fixture that hands each one an empty directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/chart/settings.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// Blanks around a value are dropped, as in "min_gap  0.25 ", but those inside it stay, so "Melody
// Two" remains one name.
TEST(ChartSettingsParse, ReadsEachKey) {
    const auto settings = ChartSettings::parse(
        "# Chart\nmode piano\nmin_gap  0.25 \nlayer   Melody Two \n"
        "easy_layer Tune Easy\nhard_layer  Both Hands \n");
    ASSERT_TRUE(settings) << settings.error().display();
    EXPECT_EQ(settings->layer, "Melody Two");
    EXPECT_EQ(settings->easy_layer, "Tune Easy");
    EXPECT_EQ(settings->hard_layer, "Both Hands");
    EXPECT_EQ(settings->min_gap, 0.25f);
    EXPECT_EQ(settings->mode, SongMode::Piano);
}

// The layer under "Other" must not leak into the chart settings, and an unknown key such as colour
// is skipped without an error.
TEST(ChartSettingsParse, EmptyTextAndOtherKeysGiveNoSettings) {
    EXPECT_EQ(ChartSettings::parse(""), ChartSettings{});
    EXPECT_EQ(ChartSettings::parse("# Other\nlayer Lead\n# Chart\ncolour red\n"), ChartSettings{});
}

// A bare key is accepted for a layer, whereas min_gap and mode without a value are errors.
TEST(ChartSettingsParse, EmptyLayerValueGivesAnEmptyName) {
    const auto settings = ChartSettings::parse("# Chart\nlayer\n");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->layer, "");
}

TEST(ChartSettingsParse, Numbers) {
    struct Case {
        const char* value;
        float gap;
    };
    // The sign and range are not checked here: -0.5 passes, and 1e60, beyond the largest float of
    // about 3.4e38, becomes infinity instead of an error.
    const Case cases[] = {{"0.35", 0.35f}, {"+1", 1.0f},      {"-0.5", -0.5f},
                          {"2e-1", 0.2f},  {"1E1", 10.0f},    {".5", 0.5f},
                          {"5.", 5.0f},    {"inf", INFINITY}, {"1e60", INFINITY}};
    for (const Case& c : cases) {
        const auto settings =
            ChartSettings::parse(std::string("# Chart\nmin_gap ") + c.value + "\n");
        ASSERT_TRUE(settings) << c.value;
        EXPECT_EQ(settings->min_gap, c.gap) << c.value;
    }
}

TEST(ChartSettingsParse, Errors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The value is quoted back as written, even when empty. NaN is refused although inf is
    // accepted, and mode names are case-sensitive.
    const Case cases[] = {
        {"# Chart\nmin_gap fast\n", "min_gap is not a number: fast"},
        {"# Chart\nmin_gap\n", "min_gap is not a number: "},
        {"# Chart\nmin_gap 0.3s\n", "min_gap is not a number: 0.3s"},
        {"# Chart\nmin_gap +-1\n", "min_gap is not a number: +-1"},
        {"# Chart\nmin_gap 0x10\n", "min_gap is not a number: 0x10"},
        {"# Chart\nmin_gap NaN\n", "min_gap is not a number: NaN"},
        {"# Chart\nmin_gap -nan\n", "min_gap is not a number: -nan"},
        {"# Chart\nmode drums\n", "mode is neither lanes nor piano: drums"},
        {"# Chart\nmode Piano\n", "mode is neither lanes nor piano: Piano"},
        {"# Chart\nmode\n", "mode is neither lanes nor piano: "},
        {"## Chart\nmode lanes\n", "Subheader found without a corresponding header"},
        {"# Chart\nmode lanes\nmode piano\n", "Multiple values found for key: Chart:mode"},
    };
    for (const Case& c : cases) {
        const auto settings = ChartSettings::parse(c.text);
        ASSERT_FALSE(settings) << c.text;
        EXPECT_EQ(settings.error().display(), c.error);
    }
}

class ChartSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(VELORIN_BINARY_DIR) / "chart_settings_files" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run must go, or mkfifo would fail because its pipe already
        // exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void write(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // for_song reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir;
};

// Only the path of the song matters: tune.track itself is never created.
TEST_F(ChartSettingsFile, ReadsTheSiblingOfTheSong) {
    write(dir / "tune.chart.cfg", "# Chart\nmode lanes\n");
    const auto settings = ChartSettings::for_song(dir / "tune.track");
    ASSERT_TRUE(settings) << settings.error().display();
    EXPECT_EQ(settings->mode, SongMode::Lanes);
}

TEST_F(ChartSettingsFile, MissingOrUnreadableFileGivesNoSettings) {
    EXPECT_EQ(ChartSettings::for_song(dir / "absent.track"), ChartSettings{});
    // If these bytes reached the mode check they would give an error, so getting defaults shows
    // that the file was dropped earlier.
    write(dir / "latin.chart.cfg", "# Chart\nmode \xe9t\xe9\n");  // not UTF-8
    EXPECT_EQ(ChartSettings::for_song(dir / "latin.track"), ChartSettings{});
    fs::create_directories(dir / "folder.chart.cfg");
    EXPECT_EQ(ChartSettings::for_song(dir / "folder.track"), ChartSettings{});
    // A FIFO would block an ordinary open until someone writes to it.
    ASSERT_EQ(::mkfifo((dir / "pipe.chart.cfg").c_str(), 0600), 0);
    EXPECT_EQ(ChartSettings::for_song(dir / "pipe.track"), ChartSettings{});
}

// for_song puts the path and a colon before the message that parse gives alone.
TEST_F(ChartSettingsFile, ErrorsNameTheSettingsFile) {
    write(dir / "drums.chart.cfg", "# Chart\nmode drums\n");
    const auto settings = ChartSettings::for_song(dir / "drums.track");
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error().display(),
              (dir / "drums.chart.cfg").string() + ": mode is neither lanes nor piano: drums");
}

}  // namespace
}  // namespace velorin
