/*
 * Checks how configuration text becomes a Config, first through Config::parse on strings in
 * memory, then through Config::load on a game.cfg in a scratch directory. Bad texts are mainly
 * made by editing builtin_game_config with replaced(), and the messages are compared whole, line
 * number included, so the layout of the built-in text is part of what the cases rely on. Load
 * falls back to Config::builtin() when the file is absent, not a regular file or not UTF-8, but a
 * file that is too large or does not parse gives an error that starts with its path.
 */
#include "game/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace velorin {
namespace {

// Changes the first occurrence of from. A pattern that is not there fails the test without
// stopping it and the text comes back unchanged, so a case that no longer fits the built-in text
// is reported by its pattern.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A fresh directory under the build tree for one test.
class AssetsDir : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's name is the last folder, which keeps the tests of this fixture out of
        // each other's files even when they run at the same time.
        dir_ = std::filesystem::path(VELORIN_BINARY_DIR) / "test-scratch" / "game-config" /
               info->name();
        // Clears what a run left behind if it was stopped before TearDown.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(std::string_view bytes) const {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before load opens it. Binary mode keeps the bytes as given, and opening
        // truncates, so one test can write several contents in turn.
        std::ofstream(dir_ / "game.cfg", std::ios::binary) << bytes;
    }
    std::filesystem::path dir_;
};

TEST(Config, BuiltinTextGivesTheRules) {
    const auto parsed = Config::parse(builtin_game_config);
    ASSERT_TRUE(parsed) << parsed.error().display();
    EXPECT_EQ(Config::builtin(), *parsed);
    // Floats are compared exactly: the text 0.045 has to become the same float as the literal
    // 0.045f.
    EXPECT_EQ(parsed->perfect_window, 0.045f);
    EXPECT_EQ(parsed->max_score, 10000000.0f);
    EXPECT_EQ(parsed->hp_good, -0.01f);
    EXPECT_EQ(parsed->easy, 0.35f);
    EXPECT_EQ(parsed->normal, 0.18f);
    // The text says "hard none", which reads as no value rather than as zero, and min_gap passes
    // that absence on.
    EXPECT_EQ(parsed->hard, std::nullopt);
    EXPECT_EQ(parsed->min_gap(Difficulty::easy), 0.35f);
    EXPECT_EQ(parsed->min_gap(Difficulty::hard), std::nullopt);
}

TEST(Config, ShippedFileIsTheBuiltinText) {
    // Binary mode, so that a changed line ending in the shipped file shows up as a difference.
    std::ifstream file(std::filesystem::path(VELORIN_SOURCE_DIR) / "assets" / "game.cfg",
                       std::ios::binary);
    ASSERT_TRUE(file);
    // Stream-buffer iterators copy every byte, blanks and newlines included, where formatted
    // reading would skip them.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, builtin_game_config);
}

TEST(Config, BuiltinTextLayout) {
    const std::string_view text = builtin_game_config;
    // Pins the order of sections, the blank lines between them and the spelling of numbers.
    // Inserting a line here would shift the line numbers the error cases below expect.
    EXPECT_TRUE(text.starts_with("# Timing\nperfect_window 0.045\n"));
    EXPECT_NE(text.find("end_pad 1.5\n\n# Score\nmax_score 10000000\nperfect_value 1.0\n"),
              std::string_view::npos);
    EXPECT_NE(text.find("hp_good -0.01\nhp_miss -0.07\n\n# Difficulty\n"), std::string_view::npos);
    EXPECT_TRUE(text.ends_with("easy 0.35\nnormal 0.18\nhard none\n"));
}

TEST(Config, ParseErrorsNameTheFirstBadKey) {
    const std::string builtin(builtin_game_config);
    struct Case {
        std::string text;
        std::string_view error;
    };
    // The cases cover a missing key, a value that is no number, a key without a value, a key given
    // twice and a heading one level too deep. The word none is accepted for a difficulty, so
    // "hard" with nothing after it must still be an error and not count as none.
    const Case cases[] = {
        {replaced(builtin, "rank_c 0.5\n", ""), "missing key Rank:rank_c"},
        {replaced(builtin, "lead_in 2.5", "lead_in soon"),
         "line 5: key Timing:lead_in is not a number: invalid float literal"},
        {replaced(builtin, "lead_in 2.5", "lead_in"),
         "line 5: key Timing:lead_in is not a number: cannot parse float from empty string"},
        {replaced(builtin, "hard none", "hard"),
         "line 31: key Difficulty:hard is not a number: cannot parse float from empty string"},
        {replaced(builtin, "easy 0.35", "easy none\neasy 1"),
         "Multiple values found for key: Difficulty:easy"},
        {replaced(builtin, "# Score", "### Score"),
         "Subheader found without a corresponding header"},
        // Keys are fetched in table order: Timing before Rank.
        {replaced(replaced(builtin, "rank_s 0.95\n", ""), "end_pad 1.5\n", ""),
         "missing key Timing:end_pad"},
        {"", "missing key Timing:perfect_window"},
    };
    for (const Case& c : cases) {
        const auto config = Config::parse(c.text);
        // Stops the test if a bad text parses, since there is then no error to read below.
        ASSERT_FALSE(config) << c.error;
        EXPECT_EQ(config.error().display(), c.error);
    }
}

// Every value has its range, checked on reading; the error names the line and
// the range. Infinities and nan are outside every range.
TEST(Config, ValuesOutsideTheirRangesAreRefusedWithTheirLine) {
    const std::string builtin(builtin_game_config);
    struct Case {
        std::string_view from;
        std::string_view to;
        std::string_view error;
    };
    const Case cases[] = {
        {"fall_time 1.7", "fall_time 0.1", "line 6: key Timing:fall_time is 0.1, outside 0.2..10"},
        {"fall_time 1.7", "fall_time inf", "line 6: key Timing:fall_time is inf, outside 0.2..10"},
        {"fall_time 1.7", "fall_time nan", "line 6: key Timing:fall_time is nan, outside 0.2..10"},
        {"lead_in 2.5", "lead_in 31", "line 5: key Timing:lead_in is 31, outside 0..30"},
        {"lead_in 2.5", "lead_in -1", "line 5: key Timing:lead_in is -1, outside 0..30"},
        {"end_pad 1.5", "end_pad 1e38", "line 7: key Timing:end_pad is 1e38, outside 0..30"},
        {"perfect_window 0.045", "perfect_window 0",
         "line 2: key Timing:perfect_window is 0, outside 0.001..1"},
        {"good_window 0.14", "good_window 2",
         "line 4: key Timing:good_window is 2, outside 0.001..1"},
        {"great_window 0.09", "great_window 0.03",
         "line 2: key Timing:perfect_window is 0.045, wider than Timing:great_window 0.03"},
        {"good_window 0.14", "good_window 0.05",
         "line 3: key Timing:great_window is 0.09, wider than Timing:good_window 0.05"},
        {"max_score 10000000", "max_score 0",
         "line 10: key Score:max_score is 0, outside 1..2147483648"},
        {"max_score 10000000", "max_score 5e9",
         "line 10: key Score:max_score is 5e9, outside 1..2147483648"},
        {"great_value 0.7", "great_value -inf",
         "line 12: key Score:great_value is -inf, outside 0..1"},
        {"rank_b 0.7", "rank_b 1.5", "line 18: key Rank:rank_b is 1.5, outside 0..1"},
        {"hp_start 1.0", "hp_start 2", "line 22: key Health:hp_start is 2, outside 0..1"},
        {"hp_miss -0.07", "hp_miss -1.5", "line 26: key Health:hp_miss is -1.5, outside -1..1"},
        {"hp_perfect 0.012", "hp_perfect NaN",
         "line 23: key Health:hp_perfect is NaN, outside -1..1"},
        {"easy 0.35", "easy inf", "line 29: key Difficulty:easy is inf, outside 0..10"},
        {"normal 0.18", "normal -0.1", "line 30: key Difficulty:normal is -0.1, outside 0..10"},
    };
    for (const Case& c : cases) {
        const auto config = Config::parse(replaced(builtin, c.from, c.to));
        ASSERT_FALSE(config) << c.to;
        EXPECT_EQ(config.error().display(), c.error);
    }
    // The ends of each range are inside it.
    const auto edges =
        Config::parse(replaced(replaced(replaced(replaced(builtin, "fall_time 1.7", "fall_time 10"),
                                                 "lead_in 2.5", "lead_in 0"),
                                        "hp_miss -0.07", "hp_miss -1"),
                               "max_score 10000000", "max_score 2147483648"));
    // Two upper ends (10 and 2147483648) and two lower ends (0 and -1) are accepted together.
    // 2147483648 is a power of two, so a float holds it exactly.
    ASSERT_TRUE(edges) << edges.error().display();
    EXPECT_EQ(edges->fall_time, 10.0f);
}

TEST(Config, AcceptsNumbersForHardAndIgnoresUnknownKeys) {
    // Adds an unknown key with a value that is no number to a known section, and a whole unknown
    // section after it. Neither may cause an error.
    const std::string text = replaced(std::string(builtin_game_config), "hard none",
                                      "hard 0.05\nextra word\n# Later\nx 1");
    const auto config = Config::parse(text);
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(config->hard, 0.05f);
    EXPECT_EQ(
        Config::parse(replaced(std::string(builtin_game_config), "easy 0.35", "easy none"))->easy,
        std::nullopt);
}

TEST_F(AssetsDir, MissingFileGivesExactlyTheDefaults) {
    const auto config = Config::load(dir_);
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(*config, Config::builtin());
    // Here the directory itself is missing too, which gives the same defaults.
    EXPECT_EQ(Config::load(dir_ / "no such dir").value(), Config::builtin());
}

TEST_F(AssetsDir, FileThatIsNotUtf8OrNotAFileFallsBack) {
    // The byte 0xff cannot occur in UTF-8. Taken as text, these two lines would give an error for
    // their keys, so getting the defaults shows that the file was dropped before parsing.
    write("# Timing\nlead_in \xff\n");
    EXPECT_EQ(Config::load(dir_).value(), Config::builtin());
    std::filesystem::remove(dir_ / "game.cfg");
    // Something with the right name exists now, but it is a directory.
    std::filesystem::create_directory(dir_ / "game.cfg");
    EXPECT_EQ(Config::load(dir_).value(), Config::builtin());
    // Neither a FIFO (an ordinary open waits for a writer) nor a file far
    // larger than a configuration is read.
    std::filesystem::remove(dir_ / "game.cfg");
    // Nothing opens the writing end, so a blocking open in load would hang the test rather than
    // fail it.
    ASSERT_EQ(::mkfifo((dir_ / "game.cfg").c_str(), 0600), 0);
    EXPECT_EQ(Config::load(dir_).value(), Config::builtin());
}

// A game.cfg over its limit is refused before it is read, naming the file and
// the limit, instead of being taken for a missing one.
TEST_F(AssetsDir, FileOverItsLimitIsAnErrorNamingTheLimit) {
    // The text before the padding is valid and differs from the defaults. 2 << 20 newlines are 2
    // MiB, twice the limit.
    write(replaced(std::string(builtin_game_config), "lead_in 2.5", "lead_in 4") +
          std::string(2 << 20, '\n'));
    EXPECT_EQ(Config::load(dir_).error().display(),
              (dir_ / "game.cfg").string() + ": larger than its limit of 1 MiB");
    // Grows the file to 40 GiB, which file systems with sparse files do without storing the data.
    // The wide type is needed because 40 << 30 overflows an int.
    std::filesystem::resize_file(dir_ / "game.cfg", std::uintmax_t{40} << 30);
    EXPECT_EQ(Config::load(dir_).error().display(),
              (dir_ / "game.cfg").string() + ": larger than its limit of 1 MiB");
}

TEST_F(AssetsDir, FileThatReadsIsUsedAndItsErrorsReturned) {
    write(replaced(std::string(builtin_game_config), "lead_in 2.5", "lead_in 4"));
    EXPECT_EQ(Config::load(dir_).value().lead_in, 4.0f);
    const std::string path = (dir_ / "game.cfg").string();
    write(replaced(std::string(builtin_game_config), "rank_c 0.5\n", ""));
    // Load puts the path and a colon before the message that parse gives.
    EXPECT_EQ(Config::load(dir_).error().display(), path + ": missing key Rank:rank_c");
    // An empty file is not a missing one: it is parsed and fails on the first key.
    write("");
    EXPECT_EQ(Config::load(dir_).error().display(), path + ": missing key Timing:perfect_window");
    write(replaced(std::string(builtin_game_config), "fall_time 1.7", "fall_time 50"));
    EXPECT_EQ(Config::load(dir_).error().display(),
              path + ": line 6: key Timing:fall_time is 50, outside 0.2..10");
    // Saved by an editor that marks UTF-8 files.
    write("\xEF\xBB\xBF" + replaced(std::string(builtin_game_config), "lead_in 2.5", "lead_in 3"));
    // The three marker bytes must be dropped before parsing, or the first line would not be read
    // as the heading "# Timing".
    EXPECT_EQ(Config::load(dir_).value().lead_in, 3.0f);
}

}  // namespace
}  // namespace velorin
