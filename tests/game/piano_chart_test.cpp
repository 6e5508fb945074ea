#include "game/piano/piano_chart.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/piano/keyboard.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// 60 bpm: one beat is one second.
std::string song(const std::string& lead, int length = 8) {
    return "# Songs\n## main\ntempo 60\nlength " + std::to_string(length) +
           "\nlayer Lead\n\n# Layers\n## Lead\n" + lead;
}

TEST(ChooseBase, CoversTheMostPitches) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> pitches;
        std::int32_t base;
    };
    const Case cases[] = {
        {"no pitches", {}, -21},
        // C is 3 more than a multiple of 12: -9 is the C below pitch 0.
        {"a range that fits", {-9, 0, 20}, -9},
        // -21 and -9 both hold 0; the middle of -9..20 is nearer.
        {"single pitch", {0}, -9},
        // 0..29 above the C at 3 fit exactly on one keyboard.
        {"thirty keys", {3, 32}, 3},
        // The keyboards from -9 and from 3 both hold two of the four; the middle
        // of the range (12) is nearer to 3 + 14.5 than to -9 + 14.5.
        {"tie on count, nearer middle", {-8, 0, 23, 32}, 3},
        // Exactly as near to the middle: the lower base wins.
        {"exact tie", {-9, 32}, -9},
        {"exact tie of two each", {-9, 0, 23, 32}, -9},
        // One pitch each; the keyboard nearest the middle holds the upper one.
        {"far apart", {-1000000, 1000000}, 999975},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_base(c.pitches), c.base) << c.name;
}

TEST(Fold, MovesPitchesByOctavesIntoTheKeyboard) {
    struct Case {
        std::int32_t pitch;
        std::uint32_t key;
        bool moved;
    };
    const Case cases[] = {
        {-9, 0, false},   {20, 29, false}, {5, 14, false}, {21, 18, true},  // an octave above 9
        {-10, 11, true},                                                    // raised one octave
        {-45, 0, true},    // three octaves below key 0
        {1000, 25, true},  // 1000 - 82 octaves = 16
    };
    for (const Case& c : cases) {
        const auto [key, moved] = fold(c.pitch, -9);
        EXPECT_EQ(key, c.key) << c.pitch;
        EXPECT_EQ(moved, c.moved) << c.pitch;
        EXPECT_LT(key, 30u);
    }
}

TEST(RoundPitch, HalvesAwayFromZero) {
    EXPECT_EQ(round_pitch(2.5f), 3);
    EXPECT_EQ(round_pitch(-2.5f), -3);
    EXPECT_EQ(round_pitch(2.49f), 2);
    EXPECT_EQ(round_pitch(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(round_pitch(std::numeric_limits<float>::infinity()), 1000000);
}

TEST(PianoChart, TimesFoldsAndMarksHolds) {
    // Pitches -9..20 fit above the C at -9, except 33, an octave above 21.
    const auto chart = piano_chart(
        program_of(song("sine 0 -9 0.2\nsine 1 20 1\nsine 2 33 0.44\nsine 3 0 0.45\n")), 0.45f);
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(chart->base, -9);
    EXPECT_EQ(chart->moved, 1u);
    EXPECT_EQ(chart->length, 8.0f);
    ASSERT_EQ(chart->notes.size(), 4u);
    EXPECT_EQ(chart->notes[0].key, 0u);
    EXPECT_FALSE(chart->notes[0].hold);
    EXPECT_EQ(chart->notes[1].key, 29u);
    EXPECT_TRUE(chart->notes[1].hold);
    EXPECT_EQ(chart->notes[1].end, 2.0f);
    EXPECT_EQ(chart->notes[2].key, 30u - 12u + 0u);
    EXPECT_FALSE(chart->notes[2].hold);
    EXPECT_TRUE(chart->notes[3].hold);  // exactly the minimum hold length
}

TEST(PianoChart, SortsByStartThenKeyAndDropsRepeatsOfAKey) {
    // A key struck again within 1 ms is dropped even when a note on another
    // key lies in between (1.0002 after the note on key 14); 1.5 ms later it is
    // a note of its own.
    const auto chart = piano_chart(
        program_of(song(
            "sine 1 5 0.1\nsine 1 2 0.1\nsine 1.0005 5 0.1\nsine 1.0002 2 0.1\nsine 1.0015 2 0.1\n"
            "sine 0.5 7 0.1\nsine 0 -9 0.1\nsine 0 20 0.1\n")),
        0.45f);
    ASSERT_TRUE(chart) << chart.error().display();
    std::vector<std::pair<float, std::uint32_t>> got;
    for (const PianoNote& note : chart->notes) got.push_back({note.start, note.key});
    const std::vector<std::pair<float, std::uint32_t>> expected{{0, 0},  {0, 29}, {0.5f, 16},
                                                                {1, 11}, {1, 14}, {1.0015f, 11}};
    EXPECT_EQ(got, expected);
}

TEST(PianoChart, TrimsAHoldBeforeTheNextNoteOfItsKey) {
    // A 0.5 s note followed 0.3 s later by a note on the same key: it must end
    // 0.225 s before that note, 0.075 s after its start, which is a tap.
    // A 2 s note followed 1.5 s later stays a hold, ending at 1.275 s.
    const auto chart = piano_chart(program_of(song("sine 0 0 0.5\nsine 0.3 0 0.1\nsine 2 4 2\nsine "
                                                   "3.5 4 0.1\nsine 5 4 1\nsine 5.2 7 0.1\n")),
                                   0.45f);
    ASSERT_TRUE(chart) << chart.error().display();
    ASSERT_EQ(chart->notes.size(), 6u);
    EXPECT_FALSE(chart->notes[0].hold);
    EXPECT_NEAR(chart->notes[0].end, 0.075f, 1e-6);
    EXPECT_TRUE(chart->notes[2].hold);
    EXPECT_NEAR(chart->notes[2].end, 3.275f, 1e-6);
    // A note on another key does not trim.
    EXPECT_TRUE(chart->notes[4].hold);
    EXPECT_EQ(chart->notes[4].end, 6.0f);
}

TEST(PianoChart, GrooveMovesStartAndEnd) {
    // Groove 0.5 over 0.5 beats: 0.5 moves to 0.75 and 1.5 to 1.75; the note
    // 0.5..1.5 becomes 0.75..1.75.
    const auto chart = piano_chart(program_of(song("@swing 0.5 0.5\nsine 0.5 0 1\n")), 0.45f);
    ASSERT_TRUE(chart) << chart.error().display();
    ASSERT_EQ(chart->notes.size(), 1u);
    EXPECT_EQ(chart->notes[0].start, 0.75f);
    EXPECT_EQ(chart->notes[0].end, 1.75f);
}

TEST(PianoChart, ALoopingLeadRepeatsOverTheSong) {
    // A loop of 4 beats that skips its first beat, in a 10-beat song; the hold
    // at beat 3 is cut at the loop's end.
    const auto chart =
        piano_chart(program_of(song("@loop 4 skip 1\nsine 0 0 1\nsine 2 4 0.5\nsine 3 2 2\n"
                                    "sine 6 9 1\n",
                                    10)),
                    0.45f);
    ASSERT_TRUE(chart) << chart.error().display();
    std::vector<std::pair<float, float>> spans;
    for (const PianoNote& note : chart->notes) spans.push_back({note.start, note.end});
    const std::vector<std::pair<float, float>> expected{{0, 1}, {2, 2.5f}, {3, 4}, {5, 5.5f},
                                                        {6, 7}, {8, 8.5f}, {9, 10}};
    EXPECT_EQ(spans, expected);
}

TEST(PianoChart, EmptyLeadAndErrors) {
    const auto empty = piano_chart(program_of(song("")), 0.45f);
    ASSERT_TRUE(empty) << empty.error().display();
    EXPECT_EQ(empty->base, -21);
    EXPECT_TRUE(empty->notes.empty());

    const auto missing = piano_chart(
        program_of("# Songs\n## main\nlength 4\nlayer Keys\n\n# Layers\n## Keys\nsine 0 0 1\n"),
        0.45f);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "no Lead layer");
    const auto cyclic = piano_chart(program_of(song("subtrack Lead 1\n")), 0.45f);
    ASSERT_FALSE(cyclic);
    EXPECT_EQ(cyclic.error().display(), "cyclic subtrack Lead");
}

TEST(Keyboard, LayoutAndSpans) {
    EXPECT_EQ(step_of("KeyA"), 0u);
    EXPECT_EQ(step_of("Digit2"), 1u);
    EXPECT_EQ(step_of("KeyZ"), 1u);
    EXPECT_EQ(step_of("Minus"), 28u);
    EXPECT_EQ(step_of("BracketLeft"), 29u);
    EXPECT_EQ(step_of("KeyQ"), std::nullopt);
    EXPECT_EQ(step_of("Digit1"), std::nullopt);
    EXPECT_TRUE(claims("Semicolon"));
    EXPECT_FALSE(claims("Space"));
    EXPECT_FALSE(claims("Escape"));

    int whites = 0;
    for (std::uint32_t k = 0; k < piano_keys; ++k) whites += is_black(k) ? 0 : 1;
    EXPECT_EQ(whites, static_cast<int>(white_count));
    const KeySpan c = key_span(0, 0.6f);
    EXPECT_EQ(c.left, 0.0f);
    EXPECT_FLOAT_EQ(c.right, 1.0f / 18);
    const KeySpan c_sharp = key_span(1, 0.6f);
    EXPECT_FLOAT_EQ(c_sharp.left, 1.0f / 18 - 0.6f / 36);
    EXPECT_FLOAT_EQ(c_sharp.right, 1.0f / 18 + 0.6f / 36);
    const KeySpan top = key_span(29, 0.6f);  // the F at the top
    EXPECT_FLOAT_EQ(top.right, 1.0f);
}

}  // namespace
}  // namespace velorin
