// Piano mode with a MIDI keyboard: a key of a pitch is judged like a
// computer key at its own moment, a pitch off the keyboard is not judged,
// and the keyboard widens to cover a song's whole range without folding.
#include <gtest/gtest.h>

#include <string>

#include "game/piano/piano_chart.hpp"
#include "game/piano/piano_play.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

constexpr float dt = 1.0f / 60;

struct Recorder : KeySound {
    int changes = 0;
    void changed(std::uint32_t, bool) override { ++changes; }
    void silence() override {}
};

// 60 bpm: one beat is one second.
std::string song(const std::string& lead) {
    return "# Songs\n## main\ntempo 60\nlength 8\nlayer Lead\n\n# Layers\n## Lead\n" + lead;
}

TEST(PianoPitchKey, JudgesThePitchesKeyAtItsMomentAndLeavesItsSoundToTheCaller) {
    // Base −9 (middle C): a tap on key 9 (pitch 0, the A) at 1 s.
    PianoChart chart;
    chart.base = -9;
    chart.length = 10;
    chart.notes = {{false, 1.1f, 9, 1.0f}};
    struct Case {
        float lag;
        Grade grade;
    };
    for (const Case c :
         {Case{0.0f, Grade::Great}, Case{0.05f, Grade::Perfect}, Case{0.17f, Grade::Good}}) {
        PianoPlay piano(chart, Config::builtin());
        Recorder sound;
        EXPECT_TRUE(piano.pitch_key(0, true, c.lag));
        EXPECT_EQ(piano.update(1.06f, dt, &sound), (std::vector<KeyJudged>{{9, c.grade}})) << c.lag;
        EXPECT_TRUE(piano.down(9));
        EXPECT_EQ(sound.changes, 0);
        EXPECT_TRUE(piano.pitch_key(0, false));
        piano.update(1.08f, dt, &sound);
        EXPECT_FALSE(piano.down(9));
    }
}

TEST(PianoPitchKey, APitchOffTheKeyboardIsNotTaken) {
    PianoChart chart;
    chart.base = -9;
    PianoPlay piano(chart, Config::builtin());
    EXPECT_TRUE(piano.pitch_key(-9, true));  // key 0
    EXPECT_TRUE(piano.pitch_key(20, true));  // key 29
    EXPECT_FALSE(piano.pitch_key(-10, true));
    EXPECT_FALSE(piano.pitch_key(21, true));
    piano.set_autopilot(true);
    EXPECT_FALSE(piano.pitch_key(0, true));
}

TEST(WholeRangeKeys, WholeOctavesFromCToCBetweenThirtyAndEightyEight) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> pitches;
        std::uint32_t keys;
    };
    // Pitch 3 is a C (C5), −9 middle C.
    const Case cases[] = {
        {"no notes", {}, 30},
        {"one note", {0}, 30},
        {"two octaves from a C", {-9, 15}, 30},
        {"three octaves", {-9, 27}, 37},
        {"a B to the next octave's C# spans three octaves", {-10, 4}, 37},
        {"five octaves", {-33, 27}, 61},
        {"just over five octaves", {-33, 28}, 73},
        {"a whole piano and more", {-48, 39}, 88},
        {"beyond hearing", {-1000, 1000}, 88},
    };
    for (const Case& c : cases) EXPECT_EQ(whole_range_keys(c.pitches), c.keys) << c.name;
}

TEST(PianoChart, TheWholeRangeKeyboardPlaysEveryNoteAtItsOwnPitch) {
    // Four octaves and a bit, from the C below middle C (−21) to pitch 30.
    const SongProgram program =
        program_of(song("sine 0 -21 0.2\nsine 1 0 0.2\nsine 2 30 0.2\nsine 3 -2 0.2\n"));
    const auto folded = piano_chart(program, default_hold_min);
    ASSERT_TRUE(folded) << folded.error().display();
    EXPECT_EQ(folded->keys, 30u);
    EXPECT_GT(folded->moved, 0u);

    const auto wide = piano_chart(program, default_hold_min, KeyboardWidth::WholeRange);
    ASSERT_TRUE(wide) << wide.error().display();
    EXPECT_EQ(wide->keys, 61u);
    EXPECT_EQ(wide->base, -21);
    EXPECT_EQ(wide->moved, 0u);
    ASSERT_EQ(wide->notes.size(), 4u);
    const std::int32_t pitches[] = {-21, 0, 30, -2};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(wide->base + static_cast<std::int32_t>(wide->notes[i].key), pitches[i]) << i;

    const PianoPlay piano(*wide, Config::builtin());
    EXPECT_EQ(piano.keys(), 61u);
    EXPECT_EQ(piano.moved(), 0u);
}

TEST(PianoChart, ANarrowSongKeepsThirtyKeysAndTheUsualBase) {
    const SongProgram program = program_of(song("sine 0 0 0.2\nsine 1 4 0.2\nsine 2 12 0.2\n"));
    const auto usual = piano_chart(program, default_hold_min);
    const auto wide = piano_chart(program, default_hold_min, KeyboardWidth::WholeRange);
    ASSERT_TRUE(usual && wide);
    EXPECT_EQ(wide->keys, 30u);
    EXPECT_EQ(wide->base, usual->base);
}

TEST(Keyboard, SpansOfAWideKeyboard) {
    // 61 keys: 36 white keys, C to C.
    EXPECT_FLOAT_EQ(key_span(0, 0.6f, 61).right, 1.0f / 36);
    EXPECT_FLOAT_EQ(key_span(60, 0.6f, 61).right, 1.0f);
    const KeySpan c_sharp = key_span(1, 0.6f, 61);
    EXPECT_FLOAT_EQ(c_sharp.left, 1.0f / 36 - 0.3f / 36);
    EXPECT_FLOAT_EQ(c_sharp.right, 1.0f / 36 + 0.3f / 36);
}

}  // namespace
}  // namespace velorin
