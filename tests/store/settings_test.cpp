/*
 * Checks how settings become text and how text becomes settings. Settings::parse starts from the
 * defaults and applies the lines in turn, so a missing or refused line leaves what was there
 * before, and serialize() writes its lines in a fixed order that parse must read back as equal
 * settings. Most of the rules sit in tables with one text per row, and the parameterised suite at
 * the end compares six fields after each text.
 */
#include "store/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace velorin {
namespace {

TEST(Settings, DefaultsAreTheFreshPlayersChoices) {
    Settings settings = Settings::defaults();
    EXPECT_EQ(settings.character, "nilo");
    EXPECT_EQ(settings.sound, "");
    EXPECT_EQ(settings.volume, 1.0f);
    EXPECT_EQ(settings.note_offset_ms, 0);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.difficulty, Difficulty::normal);
    EXPECT_EQ(Settings::parse(""), settings);
}

// The last eight lines of a file whose newer choices are untouched. There is no note_speed line
// among them, because that line is written only once a speed is chosen.
constexpr const char* default_new_lines =
    "key_labels letters\nkeyboard_layout zig-zag\nmelody_in_backing off\nwait_for_keys false\n"
    "hit_timing early-late\nvisual_offset_ms 0\nlane_keys KeyD KeyF KeyJ KeyK\npause_key Escape\n";

TEST(Settings, SerializesItsLinesInOrder) {
    Settings settings;
    settings.volume = 0.8f;
    settings.fullscreen = true;
    settings.note_offset_ms = -35;
    settings.character = "mira";
    settings.difficulty = Difficulty::hard;
    // Volume is written with three decimals, so 0.8 becomes 0.800. An empty sound still gets its
    // line, with the space after the key left at the end.
    EXPECT_EQ(
        settings.serialize(),
        std::string("volume 0.800\nfullscreen true\nnote_offset_ms -35\ncharacter mira\nsound "
                    "\ndifficulty hard\n") +
            default_new_lines);
    EXPECT_EQ(Settings::defaults().serialize(),
              std::string("volume 1.000\nfullscreen false\nnote_offset_ms 0\ncharacter nilo\nsound "
                          "\ndifficulty normal\n") +
                  default_new_lines);
    // A chosen note speed adds its line; the lanes and Pause keep their order.
    Settings chosen;
    chosen.note_speed = 2.3f;
    // The first four names are the lanes from left to right in the text and the fifth is Pause;
    // serialize() splits the one array over two lines.
    chosen.keys = {"KeyA", "KeyS", "KeyL", "Semicolon", "KeyP"};
    const std::string text = chosen.serialize();
    EXPECT_NE(text.find("wait_for_keys false\nnote_speed 2.3\nhit_timing"), std::string::npos);
    EXPECT_NE(text.find("lane_keys KeyA KeyS KeyL Semicolon\npause_key KeyP\n"), std::string::npos);
}

TEST(Settings, OldFilesReadWithTheNewChoicesAtTheirDefaults) {
    const Settings old = Settings::parse(
        "volume 0.500\nfullscreen true\nnote_offset_ms 15\ncharacter mira\nsound \ndifficulty "
        "easy\n");
    Settings expected;
    expected.volume = 0.5f;
    expected.fullscreen = true;
    expected.note_offset_ms = 15;
    expected.character = "mira";
    expected.difficulty = Difficulty::easy;
    EXPECT_EQ(old, expected);
}

TEST(Settings, NewChoicesReadBackAndBadValuesKeepTheDefaults) {
    struct Case {
        const char* line;
        bool (*holds)(const Settings&);
    };
    // A bad value is handled by its kind. A note_speed of 3.5 or nan is refused and stays at 0,
    // the value for no choice, while visual_offset_ms -500 is pulled to the limit of -200. A speed
    // of 2.34 is rounded to 2.3. lane_keys takes exactly four names, so two or five of them, or
    // one with a hyphen, leave KeyD in the first lane.
    const Case cases[] = {
        {"key_labels notes", [](const Settings& s) { return s.key_labels == KeyLabels::notes; }},
        {"key_labels off", [](const Settings& s) { return s.key_labels == KeyLabels::off; }},
        {"key_labels loud", [](const Settings& s) { return s.key_labels == KeyLabels::letters; }},
        {"keyboard_layout rows",
         [](const Settings& s) { return s.keyboard_layout == KeyboardLayout::rows; }},
        {"keyboard_layout zigzag",
         [](const Settings& s) { return s.keyboard_layout == KeyboardLayout::zigzag; }},
        {"melody_in_backing quiet",
         [](const Settings& s) { return s.melody_in_backing == MelodyInBacking::quiet; }},
        {"wait_for_keys true", [](const Settings& s) { return s.wait_for_keys; }},
        {"note_speed 0.5", [](const Settings& s) { return s.note_speed == 0.5f; }},
        {"note_speed 2.34", [](const Settings& s) { return s.note_speed == 2.3f; }},
        {"note_speed 3.5", [](const Settings& s) { return s.note_speed == 0.0f; }},
        {"note_speed nan", [](const Settings& s) { return s.note_speed == 0.0f; }},
        {"hit_timing milliseconds",
         [](const Settings& s) { return s.hit_timing == HitTiming::milliseconds; }},
        {"hit_timing off", [](const Settings& s) { return s.hit_timing == HitTiming::off; }},
        {"visual_offset_ms -500", [](const Settings& s) { return s.visual_offset_ms == -200; }},
        {"lane_keys KeyA KeyS KeyL Semicolon",
         [](const Settings& s) { return s.keys[0] == "KeyA" && s.keys[3] == "Semicolon"; }},
        {"lane_keys KeyA KeyS", [](const Settings& s) { return s.keys[0] == "KeyD"; }},
        {"lane_keys KeyA KeyS KeyL KeyM KeyN",
         [](const Settings& s) { return s.keys[0] == "KeyD"; }},
        {"lane_keys Key-A KeyS KeyL KeyM", [](const Settings& s) { return s.keys[0] == "KeyD"; }},
        {"pause_key KeyP", [](const Settings& s) { return s.keys[4] == "KeyP"; }},
    };
    for (const Case& c : cases) {
        const Settings settings = Settings::parse(c.line);
        EXPECT_TRUE(c.holds(settings)) << c.line;
        // Reading has to round as writing does: had 2.34 been kept in memory, the 2.3 in the text
        // would come back as a different value.
        EXPECT_EQ(Settings::parse(settings.serialize()), settings) << c.line;
    }
}

TEST(Settings, RoundTripsThroughItsText) {
    Settings settings;
    // The comparison below is exact, so the values must survive the text unchanged: 0.25 fits in
    // three decimals, and 200 is the largest offset that is not clamped.
    settings.volume = 0.25f;
    settings.note_offset_ms = 200;
    settings.character = "two words";
    settings.sound = "Grand Piano";
    settings.difficulty = Difficulty::easy;
    EXPECT_EQ(Settings::parse(settings.serialize()), settings);
}

TEST(Settings, NamesThatWouldNotReadBackAreWrittenAsTheirDefaults) {
    // A character folder or instrument name may hold anything; written as it
    // is, a line break would add a line of its own to the file.
    struct Case {
        const char* character;
        const char* sound;
        const char* written_character;
        const char* written_sound;
    };
    // Each name falls back on its own: Grand is kept beside an empty character. An empty character
    // turns into nilo, while an empty sound is already the default.
    const Case cases[] = {
        {"mira\nvolume 0.000", "Soft\nfullscreen true", "nilo", ""},
        {" mira", "Soft Keys ", "nilo", ""},
        {"", "Grand", "nilo", "Grand"},
        {"two words", "", "two words", ""},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.volume = 0.5f;
        settings.character = c.character;
        settings.sound = c.sound;
        std::string text = settings.serialize();
        // Six older lines and the eight newer ones, with no note speed chosen. A line break let
        // through from a name would raise the count.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14) << text;
        Settings back = Settings::parse(text);
        EXPECT_EQ(back.character, c.written_character) << text;
        EXPECT_EQ(back.sound, c.written_sound) << text;
        // The character line comes after the volume line and later lines win, so a "volume 0.000"
        // let through from the name would replace the 0.5 here.
        EXPECT_FLOAT_EQ(back.volume, 0.5f) << text;
        EXPECT_FALSE(back.fullscreen) << text;
    }
}

TEST(Settings, NegativeZeroVolumeIsWrittenAsZero) {
    // At three decimals both negative zero and -0.0001 would print as -0.000. Negative zero also
    // compares equal to 0, so a range check alone does not remove its sign.
    for (const char* text : {"volume -0", "volume -0.0001", "volume -0.0"}) {
        EXPECT_TRUE(Settings::parse(text).serialize().starts_with("volume 0.000\n")) << text;
    }
}

// One text and the values expected after it. Fields the text does not mention are listed at their
// defaults, so a line that spills into another setting fails too.
struct LineCase {
    const char* text;
    float volume;
    int offset;
    bool fullscreen;
    const char* character;
    const char* sound;
    Difficulty difficulty;
};

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

// Runs once for each LineCase. The text goes into every message because the generated test names
// only number the cases.
TEST_P(SettingsLines, ReadsEachKeyByItsRule) {
    const LineCase& c = GetParam();
    Settings settings = Settings::parse(c.text);
    EXPECT_FLOAT_EQ(settings.volume, c.volume) << c.text;
    EXPECT_EQ(settings.note_offset_ms, c.offset) << c.text;
    EXPECT_EQ(settings.fullscreen, c.fullscreen) << c.text;
    EXPECT_EQ(settings.character, c.character) << c.text;
    EXPECT_EQ(settings.sound, c.sound) << c.text;
    EXPECT_EQ(settings.difficulty, c.difficulty) << c.text;
}

constexpr auto N = Difficulty::normal;

// Rows with two lines tell a refused value from a clamped one: after 0.4, "loud" and "nan" leave
// 0.4, while 1e50 gives 1 and 1e-50 gives 0. An offset of 999999 is clamped to 200, but
// 99999999999 does not fit in 32 bits and leaves the earlier 30. A key without a value differs by
// setting: character keeps mira, sound is cleared and fullscreen turns off. Case matters for keys
// and for "true", not for the difficulty word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLines,
    ::testing::Values(
        LineCase{"volume 1.7", 1.0f, 0, false, "nilo", "", N},
        LineCase{"volume -0.5", 0.0f, 0, false, "nilo", "", N},
        LineCase{"volume +0.5", 0.5f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4\nvolume loud", 0.4f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4\nvolume nan", 0.4f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4 0.5", 1.0f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4\nvolume 1e50", 1.0f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4\nvolume -1e50", 0.0f, 0, false, "nilo", "", N},
        LineCase{"volume 0.4\nvolume 1e-50", 0.0f, 0, false, "nilo", "", N},
        LineCase{"note_offset_ms -350", 1.0f, -200, false, "nilo", "", N},
        LineCase{"note_offset_ms 999999", 1.0f, 200, false, "nilo", "", N},
        LineCase{"note_offset_ms +12", 1.0f, 12, false, "nilo", "", N},
        LineCase{"note_offset_ms 30\nnote_offset_ms early", 1.0f, 30, false, "nilo", "", N},
        LineCase{"note_offset_ms 30\nnote_offset_ms 12.5", 1.0f, 30, false, "nilo", "", N},
        LineCase{"note_offset_ms 30\nnote_offset_ms 99999999999", 1.0f, 30, false, "nilo", "", N},
        LineCase{"fullscreen true", 1.0f, 0, true, "nilo", "", N},
        LineCase{"fullscreen yes", 1.0f, 0, false, "nilo", "", N},
        LineCase{"fullscreen TRUE", 1.0f, 0, false, "nilo", "", N},
        LineCase{"fullscreen true\nfullscreen", 1.0f, 0, false, "nilo", "", N},
        LineCase{"character mira\ncharacter", 1.0f, 0, false, "mira", "", N},
        LineCase{"character   mira  \r\n", 1.0f, 0, false, "mira", "", N},
        LineCase{"sound Soft Keys\r\n", 1.0f, 0, false, "nilo", "Soft Keys", N},
        LineCase{"sound Soft Keys\nsound", 1.0f, 0, false, "nilo", "", N},
        LineCase{"difficulty HARD", 1.0f, 0, false, "nilo", "", Difficulty::hard},
        LineCase{"difficulty easy\ndifficulty brutal", 1.0f, 0, false, "nilo", "",
                 Difficulty::easy},
        LineCase{"Volume 0.2\nvolume:0.2\ncolour red", 1.0f, 0, false, "nilo", "", N},
        LineCase{"\n\n  \t\n   volume\t0.3   \n", 0.3f, 0, false, "nilo", "", N},
        LineCase{"\xEF\xBB\xBFvolume 0.3\r\nfullscreen true\r\n", 0.3f, 0, true, "nilo", "", N}));

}  // namespace
}  // namespace velorin
