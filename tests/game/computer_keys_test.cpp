#include "game/piano/computer_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/piano/piano_play.hpp"

namespace velorin {
namespace {

constexpr float dt = 1.0f / 60;

// Every key of the zig-zag layout, the piano key it plays and its label.
struct Zig {
    std::string_view code;
    std::uint32_t key;
};
constexpr Zig zigzag_codes[] = {
    {"KeyA", 0},    {"KeyZ", 1},       {"Digit2", 1},  {"KeyW", 2},    {"KeyS", 3},
    {"KeyX", 4},    {"Digit3", 4},     {"KeyE", 5},    {"KeyD", 6},    {"KeyC", 7},
    {"Digit4", 7},  {"KeyR", 8},       {"KeyF", 9},    {"KeyV", 10},   {"Digit5", 10},
    {"KeyT", 11},   {"KeyG", 12},      {"KeyB", 13},   {"Digit6", 13}, {"KeyY", 14},
    {"KeyH", 15},   {"KeyN", 16},      {"Digit7", 16}, {"KeyU", 17},   {"KeyJ", 18},
    {"KeyM", 19},   {"Digit8", 19},    {"KeyI", 20},   {"KeyK", 21},   {"Comma", 22},
    {"Digit9", 22}, {"KeyO", 23},      {"KeyL", 24},   {"Period", 25}, {"Digit0", 25},
    {"KeyP", 26},   {"Semicolon", 27}, {"Slash", 28},  {"Minus", 28},  {"BracketLeft", 29},
};

TEST(ComputerKeys, ZigzagPlaysTheKeysOfTheLayoutLabelledByTheirLetterRowKey) {
    ComputerKeys keys;
    for (const Zig z : zigzag_codes) {
        EXPECT_EQ(keys.take(z.code, true).key, z.key) << z.code;
        EXPECT_EQ(step_of(z.code), z.key) << z.code;
        EXPECT_EQ(keys.take(z.code, false).key, z.key) << z.code;
    }
    const std::string letters = "AZWSXEDCRFVTGBYHNUJMIK,OL.P;/[";
    for (std::uint32_t key = 0; key < piano_keys; ++key)
        EXPECT_EQ(keys.letter(key), letters.substr(key, 1)) << key;
    EXPECT_EQ(keys.letter(30), "");
    EXPECT_TRUE(keys.reaches_all());
    EXPECT_FALSE(keys.take("KeyQ", true).taken);
    EXPECT_FALSE(keys.take("Quote", true).taken);
}

TEST(ComputerKeys, RowsPlayWhiteKeysOnTheMiddleRowAndBlackKeysAbove) {
    // 30 keys from a C; the window on the upper C (key 12) reaches 12..29.
    ComputerKeys keys(KeyboardLayout::rows, 30, -9, 12);
    struct Row {
        std::string_view code;
        std::uint32_t key;
        std::string_view label;
    };
    const Row rows[] = {
        {"KeyA", 12, "A"},      {"KeyW", 13, "W"},  {"KeyS", 14, "S"}, {"KeyE", 15, "E"},
        {"KeyD", 16, "D"},      {"KeyF", 17, "F"},  {"KeyT", 18, "T"}, {"KeyG", 19, "G"},
        {"KeyY", 20, "Y"},      {"KeyH", 21, "H"},  {"KeyU", 22, "U"}, {"KeyJ", 23, "J"},
        {"KeyK", 24, "K"},      {"KeyO", 25, "O"},  {"KeyL", 26, "L"}, {"KeyP", 27, "P"},
        {"Semicolon", 28, ";"}, {"Quote", 29, "'"},
    };
    for (const Row& r : rows) {
        const ComputerKey taken = keys.take(r.code, true);
        EXPECT_TRUE(taken.taken) << r.code;
        EXPECT_EQ(taken.key, r.key) << r.code;
        EXPECT_EQ(is_black(r.key),
                  std::string_view("WETYUOP").find(r.label) != std::string_view::npos)
            << r.code;
        EXPECT_EQ(keys.letter(r.key), r.label);
        keys.take(r.code, false);
    }
    for (std::uint32_t key = 0; key < 12; ++key) EXPECT_EQ(keys.letter(key), "") << key;
    // The rest of the letter rows and the digits keep their own bindings.
    for (const std::string_view code : {"KeyQ", "KeyR", "KeyI", "KeyC", "Digit2", "Comma"})
        EXPECT_FALSE(keys.take(code, true).taken) << code;
    EXPECT_FALSE(keys.reaches_all());
}

TEST(ComputerKeys, ZAndXMoveTheRowsWindowByOctavesWithinTheKeyboard) {
    ComputerKeys keys(KeyboardLayout::rows, 30, -9, 12);
    EXPECT_EQ(keys.take("KeyX", true).key, std::nullopt);  // already at the top
    EXPECT_TRUE(keys.take("KeyX", true).taken);
    EXPECT_EQ(keys.window(), (KeyWindow{12, 18}));
    EXPECT_TRUE(keys.take("KeyZ", true).taken);
    EXPECT_TRUE(keys.take("KeyZ", false).taken);
    EXPECT_EQ(keys.window(), (KeyWindow{0, 18}));
    EXPECT_EQ(keys.take("KeyA", true).key, 0u);
    EXPECT_FALSE(keys.shift(-1));  // at the bottom
    EXPECT_TRUE(keys.shift(5));    // as far as it goes
    EXPECT_EQ(keys.window(), (KeyWindow{12, 18}));
    // A key let go after the window moved lets go the key it played.
    EXPECT_EQ(keys.take("KeyA", false).key, 0u);
    EXPECT_EQ(keys.take("KeyA", false).key, std::nullopt);
}

TEST(ComputerKeys, WindowRangeStartsOnCsAndReachesTheTopKey) {
    struct Case {
        KeyboardLayout layout;
        std::uint32_t count;
        std::int32_t base;
        WindowRange range;
    };
    const Case cases[] = {
        {KeyboardLayout::zigzag, 30, -9, {0, 0}},  // today's keyboard: one window
        {KeyboardLayout::rows, 30, -9, {0, 12}},   // 0..17 and 12..29
        {KeyboardLayout::rows, 61, -33, {0, 48}},  // 48..60 reaches the top C
        {KeyboardLayout::zigzag, 61, -33, {0, 36}},
        {KeyboardLayout::rows, 88, -48, {-9, 75}},  // from A0: the C below it first
        {KeyboardLayout::rows, 18, -9, {0, 0}},
    };
    for (const Case& c : cases) {
        const WindowRange got = window_range(c.layout, c.count, c.base);
        EXPECT_EQ(got.lowest, c.range.lowest) << c.count << " keys from " << c.base;
        EXPECT_EQ(got.highest, c.range.highest) << c.count << " keys from " << c.base;
    }
}

TEST(ComputerKeys, KeysBeyondTheKeyboardAreTakenButPlayNothing) {
    // 61 keys; at the top window 48..65 the keys above 60 are not on the keyboard.
    ComputerKeys keys(KeyboardLayout::rows, 61, -33, 48);
    EXPECT_EQ(keys.take("KeyK", true).key, 60u);
    const ComputerKey quote = keys.take("Quote", true);
    EXPECT_TRUE(quote.taken);
    EXPECT_EQ(quote.key, std::nullopt);
    EXPECT_EQ(keys.letter(60), "K");
    EXPECT_EQ(keys.letter(61), "");
    // A start off the grid of Cs is taken to the C below it, within the range.
    EXPECT_EQ(ComputerKeys(KeyboardLayout::rows, 61, -33, 30).window(), (KeyWindow{24, 18}));
    EXPECT_EQ(ComputerKeys(KeyboardLayout::rows, 61, -33, 500).window(), (KeyWindow{48, 18}));
    EXPECT_EQ(ComputerKeys(KeyboardLayout::rows, 61, -33, -40).window(), (KeyWindow{0, 18}));
}

TEST(ComputerKeys, DefaultWindowReachesTheMostNotes) {
    const std::vector<std::uint32_t> high{20, 21, 22, 5};
    const std::vector<std::uint32_t> low{1, 2, 20};
    const std::vector<std::uint32_t> tie{3, 25};
    const std::vector<std::uint32_t> none;
    EXPECT_EQ(default_window(KeyboardLayout::rows, 30, -9, high), 12);
    EXPECT_EQ(default_window(KeyboardLayout::rows, 30, -9, low), 0);
    EXPECT_EQ(default_window(KeyboardLayout::rows, 30, -9, tie), 0);
    EXPECT_EQ(default_window(KeyboardLayout::rows, 30, -9, none), 0);
    EXPECT_EQ(default_window(KeyboardLayout::zigzag, 30, -9, high), 0);
    const std::vector<std::uint32_t> top{50, 55, 60, 40};
    EXPECT_EQ(default_window(KeyboardLayout::rows, 61, -33, top), 48);
}

TEST(ComputerKeys, NoteNamesCountOctavesFromCWithA4AtPitchZero) {
    struct Case {
        std::int32_t pitch;
        std::string_view name;
    };
    for (const Case c :
         {Case{0, "A4"}, Case{-9, "C4"}, Case{3, "C5"}, Case{-11, "A#3"}, Case{-10, "B3"},
          Case{-48, "A0"}, Case{-57, "C0"}, Case{-58, "B-1"}, Case{39, "C8"}, Case{-21, "C3"}})
        EXPECT_EQ(note_name(c.pitch), c.name) << c.pitch;
}

PianoChart chart_of(std::vector<PianoNote> notes, std::int32_t base = -9) {
    PianoChart chart;
    chart.notes = std::move(notes);
    chart.base = base;
    chart.length = 10;
    return chart;
}

TEST(PianoPlayRows, PlaysAndJudgesThroughTheWindowAndItsOctaveShift) {
    // Taps high on the keyboard (keys 24 and 26 at 1 s, key 12 at 2 s) and one
    // low one (key 0 at 3 s): the window starts on key 12.
    PianoPlay piano(chart_of({{false, 1.1f, 24, 1.0f},
                              {false, 1.1f, 26, 1.0f},
                              {false, 2.1f, 12, 2.0f},
                              {false, 3.1f, 0, 3.0f}}),
                    Config::builtin());
    piano.set_keyboard_layout(KeyboardLayout::rows);
    EXPECT_EQ(piano.computer_keys().window(), (KeyWindow{12, 18}));
    EXPECT_TRUE(piano.key("KeyK", true));
    EXPECT_TRUE(piano.key("KeyL", true));
    EXPECT_EQ(piano.update(1.0f, dt),
              (std::vector<KeyJudged>{{24, Grade::Perfect}, {26, Grade::Perfect}}));
    EXPECT_TRUE(piano.down(24));
    piano.key("KeyK", false);
    piano.key("KeyL", false);
    EXPECT_TRUE(piano.key("KeyA", true));
    EXPECT_EQ(piano.update(2.0f, dt), (std::vector<KeyJudged>{{12, Grade::Perfect}}));
    piano.key("KeyA", false);
    // Z takes the window down an octave and plays nothing itself.
    EXPECT_TRUE(piano.key("KeyZ", true));
    EXPECT_TRUE(piano.key("KeyZ", false));
    EXPECT_TRUE(piano.update(2.5f, dt).empty());
    EXPECT_EQ(piano.computer_keys().window(), (KeyWindow{0, 18}));
    piano.key("KeyA", true);
    EXPECT_EQ(piano.update(3.0f, dt), (std::vector<KeyJudged>{{0, Grade::Perfect}}));
    EXPECT_TRUE(piano.down(0));
    EXPECT_FALSE(piano.down(12));
    // With the autopilot at the keys the computer keys are left alone.
    piano.set_autopilot(true);
    EXPECT_FALSE(piano.key("KeyX", true));
    EXPECT_EQ(piano.computer_keys().window(), (KeyWindow{0, 18}));
}

}  // namespace
}  // namespace velorin
