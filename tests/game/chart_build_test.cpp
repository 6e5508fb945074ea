/*
 * Small songs are written as program text, parsed with program_of and turned into charts, whose
 * note times, lanes and pitches are then compared with values worked out by hand. A chart comes
 * from the Lead layer, from a layer named by the caller, or through program_chart, which also
 * reads a settings file beside the track's path. Then chart_for derives the notes of one
 * difficulty from that chart. Songs built by the song helper run at 120 bpm, so a beat is 0.5 s;
 * those written out in full run at 60, so beats and seconds are the same number. Failures are
 * checked by their exact display text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// A song of `length` beats at 120 bpm (half a second per beat) and the given layers.
std::string song(const std::string& layers, int length = 8,
                 const std::string& songs_layers = "layer Lead\n") {
    // The layers come last so that a test can append more to them, such as a further section of
    // motifs. Each piece passed in has to end its own lines, since nothing but the section
    // headings is added between them.
    return "# Songs\n## main\ntempo 120\nlength " + std::to_string(length) + "\n" + songs_layers +
           "\n# Layers\n" + layers;
}

// Keeps the order of the chart's notes, so comparing the result with a list checks the sorting as
// well as the values. The floats are compared exactly.
std::vector<float> times(const Chart& chart) {
    std::vector<float> out;
    for (const ChartNote& note : chart.notes) out.push_back(note.time);
    return out;
}

std::vector<std::uint32_t> lanes(const Chart& chart) {
    std::vector<std::uint32_t> out;
    for (const ChartNote& note : chart.notes) out.push_back(note.lane);
    return out;
}

TEST(ChartFromProgram, TimesNotesByTheTempoAndNamesTheChart) {
    // The note at beat 3 is written before the one at beat 2, yet the times below are expected in
    // rising order. Pitches 0, 4, 4 and 7 then give lanes 0, 2, 2 and 3: the lowest and highest
    // pitch take the outer lanes, and equal pitches share one.
    const auto program =
        program_of(song("## Lead\nsine 0 0 1\nsine 1 4 1\nsine 3 7 1\nsine 2 4 1\n"));
    const auto chart = chart_from_program(program, "fallback");
    // An assertion that ends the test, because the lines after it dereference the chart, which
    // must not be done when it holds an error.
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(chart->title, "fallback");
    // The length is the song's, not the end of the last note: 8 beats at 0.5 s are 4 s, while the
    // notes stop at beat 4, or 2 s.
    EXPECT_EQ(chart->length, 4.0f);
    EXPECT_EQ(times(*chart), (std::vector<float>{0, 0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(lanes(*chart), (std::vector<std::uint32_t>{0, 2, 2, 3}));
}

TEST(ChartFromProgram, TakesTheDocumentTitle) {
    const auto program = program_of("# Meta\ntitle Night Walk\n\n" + song("## Lead\nsine 0 0 1\n"));
    EXPECT_EQ(chart_from_program(program, "file")->title, "Night Walk");
}

TEST(ChartFromProgram, OneNoteAndOnePitchUseLaneOne) {
    // With a single pitch the lowest and the highest are equal, so there is no range to spread
    // over the lanes; lane 1 is the fixed answer for that case, whether the pitch occurs once or
    // several times.
    EXPECT_EQ(lanes(*chart_from_program(program_of(song("## Lead\nsine 2 5 1\n")), "t")),
              (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(lanes(*chart_from_program(
                  program_of(song("## Lead\nsine 0 5 1\nsine 1 5 1\nsine 2 5 1\n")), "t")),
              (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST(ChartFromProgram, MergesNotesWithinAThousandthOfABeat) {
    // The two near notes become one note that takes the higher pitch; the chord's
    // top note counts as the note's pitch.
    const auto program =
        program_of(song("## Lead\nsine 1 60 1\nsine 1.0005 64 1\nsine 2 50 1 chord 4 9\n"
                        "sine 2.002 51 1\n"));
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // Four notes go in and three come out. Beats 1 and 1.0005 are 0.0005 apart and merge, while 2
    // and 2.002 are 0.002 apart and stay separate.
    ASSERT_EQ(chart->notes.size(), 3u);
    EXPECT_EQ(chart->notes[0].pitch, 64.0f);
    // The merged note keeps the time of the earlier one, beat 1, even though its pitch comes from
    // the later one.
    EXPECT_EQ(chart->notes[0].time, 0.5f);
    // The written pitch 50 plus the largest chord offset 9.
    EXPECT_EQ(chart->notes[1].pitch, 59.0f);
    EXPECT_EQ(chart->notes[2].pitch, 51.0f);
}

TEST(ChartFromProgram, AChordsPitchIsItsLargestOffset) {
    // A chord sounds one note per offset: with only offsets below the written
    // pitch, the highest sounded note lies below it too.
    struct Case {
        const char* chord;
        float pitch;
    };
    // The written pitch is 10 in each case. The largest offset is added even when it is negative:
    // -3 and -7 give 10 - 3 = 7, and -12 alone gives -2. Without a chord the pitch stays 10.
    const Case cases[] = {{"", 10},
                          {" chord 0 4 7", 17},
                          {" chord -3 -7", 7},
                          {" chord -12", -2},
                          {" chord 5 -5", 15}};
    for (const Case& c : cases) {
        const auto chart = chart_from_program(
            program_of(song(std::string("## Lead\nsine 1 10 1") + c.chord + "\n")), "t");
        ASSERT_TRUE(chart) << chart.error().display();
        ASSERT_EQ(chart->notes.size(), 1u);
        EXPECT_EQ(chart->notes[0].pitch, c.pitch) << c.chord;
    }
}

TEST(ChartFromProgram, PlacesMotifsAndSubtracksWithTheirOffsetsAndOverrides) {
    const auto program = program_of(
        "# Songs\n## main\ntempo 60\nlength 16\nlayer Lead\n\n"
        "# Motifs\n## hook\n0 0 1\n1 2 1\n2 4 1\n\n"
        "# Layers\n"
        "## Lead\nsine 0 0 1\nmotif hook 4 sine transpose 10\n  note 1 pitch 5\n  note 2 skip\n"
        "subtrack Bass 8 transpose -20\n"
        "## Bass\nsine 0 0 1\nsine 1 1 1\nsine 2 2 1\n  \nsubtrack Deep 3\n"
        "## Deep\nsine 0 -5 1\n");
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // The motif placed at beat 4 gives 4 and 5, its third note being skipped. Bass at 8 gives 8, 9
    // and 10, and Deep, placed at 3 inside Bass, lands at 8 + 3 = 11: start beats add up through
    // the nesting.
    EXPECT_EQ(times(*chart), (std::vector<float>{0, 4, 5, 8, 9, 10, 11}));
    std::vector<float> pitches;
    for (const ChartNote& note : chart->notes) pitches.push_back(note.pitch);
    // Notes of a placement are numbered from 0, so the override hits the motif's second note, and
    // its pitch 5 is still transposed by 10 to 15. Deep has no transposition of its own but
    // inherits that of Bass: -5 - 20 = -25.
    EXPECT_EQ(pitches, (std::vector<float>{0, 10, 15, -20, -19, -18, -25}));
}

TEST(ChartFromProgram, TrimKeepsARunOfThePlacedNotes) {
    const auto program = program_of(
        "# Songs\n## main\ntempo 60\nlength 16\nlayer Lead\n\n"
        "# Motifs\n## hook\n0 0 1\n1 2 1\n2 4 1\n3 5 1\n\n"
        "# Layers\n## Lead\nmotif hook 0 sine\n  trim 1 2\nsubtrack Back 8\n  trim 3 9\n"
        "## Back\nsine 0 0 1\nsine 1 0 1\nsine 2 0 1\nsine 3 7 1\n");
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // A trim gives a first index, counted from 0, and a number of notes. For the motif, 1 and 2
    // keep beats 1 and 2. For Back, 3 and 9 ask for more notes than remain, so just the last one
    // is kept, at 8 + 3 = 11.
    EXPECT_EQ(times(*chart), (std::vector<float>{1, 2, 11}));
}

TEST(ChartFromProgram, PlacementsSnapToTheirScaleAsTheySound) {
    // Snapped after the transposition: 1 -> 0 (a tie goes down), 5 -> 4, 6 -> 7;
    // the chord's top note is added after snapping.
    const auto program = program_of(
        "# Songs\n## main\ntempo 60\nlength 16\nlayer Lead\n\n"
        "# Scales\n## triad\n0 4 7\n\n"
        "# Motifs\n## m\n0 0 1\n1 4 1\n2 5 1 chord 3\n\n"
        "# Layers\n## Lead\nmotif m 0 sine transpose 1 snap triad\nsubtrack Inner 4 transpose 1 "
        "snap triad\n"
        "## Inner\nsine 0 0 1\nsine 1 4 1\n");
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    std::vector<float> pitches;
    for (const ChartNote& note : chart->notes) pitches.push_back(note.pitch);
    // The third pitch shows the order of steps: 5 + 1 = 6 snaps to 7, and the chord's 3 makes 10,
    // which is not in the scale. Adding the chord first would snap 9 to 7.
    EXPECT_EQ(pitches, (std::vector<float>{0, 4, 10, 0, 4}));
}

TEST(ChartFromProgram, ASubtracksGrooveWorksOnSongBeats) {
    // The inner layer's notes at 0 and 0.5, placed at 0.5, stand at song beats
    // 0.5 and 1: its swing moves the first to 0.75 and leaves the second.
    const auto program = program_of(
        "# Songs\n## main\ntempo 60\nlength 8\nlayer Lead\n\n# Layers\n"
        "## Lead\nsubtrack Inner 0.5\n## Inner\n@swing 0.5 0.5\nsine 0 0 0.1\nsine 0.5 1 0.1\n");
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // If the swing worked on the layer's own beats, 0 would stay and 0.5 would move to 0.75,
    // giving 0.5 and 1.25 after the placement.
    EXPECT_EQ(times(*chart), (std::vector<float>{0.75f, 1.0f}));
}

TEST(ChartFromProgram, PlacementsThatFanOutAreBounded) {
    // Each layer places the next one twice: 2^24 notes.
    std::string layers = "## Lead\nsubtrack L1 0\nsubtrack L1 1\n";
    // Writes L1 to L23; with Lead that makes 24 layers that each double the count, and L24 holds
    // the one real note.
    for (int i = 1; i < 24; ++i) {
        const std::string next = "L" + std::to_string(i + 1);
        layers +=
            "## L" + std::to_string(i) + "\nsubtrack " + next + " 0\nsubtrack " + next + " 0.5\n";
    }
    layers += "## L24\nsine 0 0 1\n";
    const auto chart = chart_from_program(program_of(song(layers)), "t");
    ASSERT_FALSE(chart);
    // The limit is 2^20 notes, far below the 2^24 asked for. The message names the layer being
    // charted, not the nested one where the count ran over.
    EXPECT_EQ(chart.error().display(), "layer 'Lead' places more than 1048576 notes");
}

TEST(ChartFromProgram, DeeplyNestedSubtracksFail) {
    // A chain of layers, each placing the next: 256 levels chart, deeper fails
    // with an error instead of running out of stack.
    const auto chain = [](int depth) {
        // The chain holds depth layers below Lead, so a depth of 255 makes exactly the 256 levels
        // that are allowed. No layer repeats, so the cycle check cannot be what stops the long
        // chain.
        std::string layers = "## Lead\nsubtrack L1 0\n";
        for (int i = 1; i < depth; ++i) {
            layers += "## L" + std::to_string(i) + "\nsubtrack L" + std::to_string(i + 1) + " 0\n";
        }
        layers += "## L" + std::to_string(depth) + "\nsine 0 0 1\n";
        return song(layers);
    };
    const auto fits = chart_from_program(program_of(chain(255)), "t");
    ASSERT_TRUE(fits) << fits.error().display();
    EXPECT_EQ(fits->notes.size(), 1u);
    const auto deep = chart_from_program(program_of(chain(100000)), "t");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().display(), "subtracks of layer 'Lead' nest deeper than 256 layers");
}

TEST(ChartFromProgram, GrooveMovesOwnNotesButNotSubtracks) {
    // Groove 0.5 over a period of 0.5 beats: beat 0.5 moves to 0.75, beat 1 stays,
    // 0.25 moves to 0.375, 1.75 to (0.25 * 0.5 + 0.75) + 1 = 1.875.
    const auto program = program_of(
        "# Songs\n## main\ntempo 60\nlength 8\nlayer Lead\n\n# Layers\n"
        "## Lead\n@swing 0.5 0.5\nsine 0.25 0 0.1\nsine 0.5 1 0.1\nsine 1 2 0.1\nsine 1.75 3 0.1\n"
        "subtrack Other 2\n"
        "## Other\nsine 0.5 4 0.1\n");
    const auto chart = chart_from_program(program, "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // The last value is Other's note at 2 + 0.5. Lead's swing would have moved beat 2.5 to 2.75,
    // so a placed layer does not take on the groove of the layer that places it.
    EXPECT_EQ(times(*chart), (std::vector<float>{0.375f, 0.75f, 1.0f, 1.875f, 2.5f}));
}

TEST(ChartFromProgram, Errors) {
    struct Case {
        std::string text;
        std::string error;
    };
    // A cycle is reported by the first layer that is entered while it is still being expanded.
    // When A places Lead, the walk goes Lead, A, Lead and then A again, which is why that case
    // names A. A missing tuning or scale on a placement is an error too, rather than being
    // ignored.
    const Case cases[] = {
        {song("## Melody\nsine 0 0 1\n", 8, "layer Melody\n"), "no Lead layer"},
        {song("## Lead\nmotif ghost 0 sine\n"), "unknown motif ghost"},
        {song("## Lead\nsubtrack Nowhere 0\n"), "unknown layer Nowhere"},
        {song("## Lead\nsine 0 0 1\nsubtrack Lead 4\n"), "cyclic subtrack Lead"},
        {song("## Lead\nsubtrack A 0\n## A\nsubtrack B 0\n## B\nsine 0 0 1\nsubtrack A 1\n"),
         "cyclic subtrack A"},
        // The top layer is not on the stack of subtracks being expanded.
        {song("## Lead\nsubtrack A 0\n## A\nsubtrack Lead 0\n"), "cyclic subtrack A"},
        {song("## Lead\nmotif m 0 sine tuning odd\n") + "# Motifs\n## m\n0 0 1\n",
         "unknown tuning odd"},
        {song("## Lead\nsubtrack A 0 snap blues\n## A\nsine 0 0 1\n"), "unknown scale blues"},
    };
    for (const Case& c : cases) {
        const auto chart = chart_from_program(program_of(c.text), "t");
        ASSERT_FALSE(chart) << c.error;
        EXPECT_EQ(chart.error().display(), c.error);
    }
}

TEST(ChartFromLayer, ChartsAnyLayerAndUnrollsLoops) {
    // A loop of 4 beats that skips its first beat, in a 12-beat song: beats 0..4
    // once, then beats 1..4 again at 4..7, 7..10 and 10..13, cut at beat 12.
    const auto program =
        program_of(song("## Lead\nsine 0 0 1\n"
                        "## Loop\n@loop 4 skip 1\nsine 0 0 1\nsine 1 2 1\nsine 2 4 1\n"
                        "sine 3 5 1\nsine 5 7 1\n",
                        12, "layer Lead\nlayer Loop\n"));
    const auto chart = chart_from_layer(program, "Loop", "t");
    ASSERT_TRUE(chart) << chart.error().display();
    // Beats 0 1 2 3 | 4 5 6 | 7 8 9 | 10 11 (beat 5's own note lies beyond the loop).
    std::vector<float> expected;
    // Beats become seconds at 120 bpm, hence the division by 2.
    for (float beat : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) expected.push_back(beat / 2);
    EXPECT_EQ(times(*chart), expected);
    std::vector<float> pitches;
    for (const ChartNote& note : chart->notes) pitches.push_back(note.pitch);
    EXPECT_EQ(pitches, (std::vector<float>{0, 2, 4, 5, 2, 4, 5, 2, 4, 5, 2, 4}));
    // Index 4 is beat 4, where the repeat starts again with the pitch 2 of beat 1. A repeated note
    // must land in the same lane as its first pass.
    EXPECT_EQ(lanes(*chart)[4], lanes(*chart)[1]);
}

TEST(ChartFromLayer, ALoopWithoutARepeatingPartPlaysOnce) {
    // Skipping 5 beats of a 2-beat loop leaves nothing to repeat. The notes at beats 0 and 1 sound
    // once, and the one at beat 3 lies beyond the loop's end and is dropped, although the song
    // runs for 12 beats.
    const auto program =
        program_of(song("## Lead\n@loop 2 skip 5\nsine 0 0 1\nsine 1 2 1\nsine 3 4 1\n", 12));
    const auto chart = chart_from_layer(program, "Lead", "t");
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(times(*chart), (std::vector<float>{0, 0.5f}));
}

TEST(ChartFromLayer, AChosenLayerMayPlaceTheLeadLayer) {
    // Both is defined but not listed among the song's layers, and can still be charted by name.
    // Lead's beats 0 and 1 move to 2 and 3, so they come before the layer's own note at beat 4.
    const auto program =
        program_of(song("## Lead\nsine 0 0 1\nsine 1 1 1\n## Both\nsine 4 9 1\nsubtrack Lead 2\n"));
    const auto chart = chart_from_layer(program, "Both", "t");
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(times(*chart), (std::vector<float>{1, 1.5f, 2}));
}

TEST(ChartFromLayer, UnknownLayer) {
    const auto chart = chart_from_layer(program_of(song("## Lead\nsine 0 0 1\n")), "Drums", "t");
    ASSERT_FALSE(chart);
    EXPECT_EQ(chart.error().display(), "no layer named Drums");
}

TEST(PickLayer, HighestOfTheBusyLayersSkippingMutedLayers) {
    const std::string layers =
        "## Bass\nsine 0 -20 1\nsine 1 -20 1\nsine 2 -20 1\nsine 3 -20 1\nsine 4 -20 1\n"
        "## Tune\nsine 0 5 1\nsine 1 7 1\nsine 2 9 1\n"
        "## Busy\n@mute true\nsine 0 40 1\nsine 1 40 1\nsine 2 40 1\nsine 3 40 1\n"
        "## Fast\nsine 0 30 1\nsine 0.1 30 1\nsine 0.2 30 1\nsine 0.3 30 1\n"
        "## Empty\n";
    // Bass has five notes, so a layer needs more than 2.5 to compete, and Tune has three. Busy,
    // with four notes at pitch 40, would win if muted layers counted, and so would Fast at pitch
    // 30 without the thinning. The listed layer Missing has no definition and is passed over
    // without an error.
    const auto program = program_of(song(layers, 8,
                                         "layer Empty\nlayer Bass\nlayer Missing\nlayer Tune\n"
                                         "layer Busy\nlayer Fast\n"));
    // Tune has more than half the busiest layer's notes and the higher pitch.
    // Fast has four notes, but 0.05 s apart: thinned to 0.1 s it keeps two,
    // fewer than half of the bass line's five.
    EXPECT_EQ(pick_layer(program, "t"), "Tune");
    EXPECT_EQ(pick_layer(program_of(song("## Empty\n", 8, "layer Empty\n")), "t"), std::nullopt);
}

TEST(PickLayer, PercussionOnlyWhenNothingElseHasNotes) {
    // Eight notes in all: six written out and two from the motif, whose percussion sound is given
    // where it is placed.
    const std::string drums =
        "## Drums\nkick 0 0 0.25\nsnare 0.5 0 0.25\nkick 1 0 0.25\nsnare 1.5 0 0.25\n"
        "kick 2 0 0.25\nhihat 2.5 0 0.25\nmotif fill 3 tom\n";
    const std::string motifs = "\n# Motifs\n## fill\n0 0 0.25\n0.5 0 0.25\n";
    const std::string bass = "## Bass\nbass 0 -24 1\nbass 1 -24 1\nbass 2 -24 1\n";
    const std::string tune = "## Tune\nsine 0 3 1\n";
    // One kick among two tuned notes. The layer is lower than the other tuned ones and has fewer
    // notes than the drums, so it can win just by not counting as percussion.
    const std::string mixed = "## Mixed\nkick 0 0 1\nsine 1 -30 1\nsine 2 -30 1\n";
    struct Case {
        const char* shows;
        std::string layers;
        std::string order;
        std::optional<std::string> picked;
    } cases[] = {
        {"the bass line before the busier drums", drums + bass, "layer Drums\nlayer Bass\n",
         "Bass"},
        {"the busiest tuned layer when the tune has fewer than half its notes", drums + bass + tune,
         "layer Drums\nlayer Tune\nlayer Bass\n", "Bass"},
        {"a layer with any tuned sound is no percussion", drums + mixed,
         "layer Drums\nlayer Mixed\n", "Mixed"},
        {"the drums when nothing else has notes", drums + "## Empty\n",
         "layer Empty\nlayer Drums\n", "Drums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The motifs go after the layers because the drums place one of them; they are added in
        // every case so that the name always resolves.
        const auto program =
            program_of("@import std:instruments\n" + song(c.layers + motifs, 8, c.order));
        EXPECT_EQ(pick_layer(program, "t"), c.picked);
    }
}

// Gives each test a directory for settings files. The track files named in the tests are never
// written: program_chart gets the parsed program, and the path serves for the title and for
// finding the settings next to it.
class ProgramChart : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name is part of the path, so tests of this fixture do not share
        // files. Clearing the directory first matters because a settings file left by an earlier
        // run would change the charts expected without one.
        dir = fs::path(VELORIN_BINARY_DIR) / "program_chart_files" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before program_chart reads it. Writing again under the same name replaces the
        // old settings entirely.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    fs::path dir;
};

TEST_F(ProgramChart, UsesLeadOrTheChosenLayerAndTheGap) {
    const auto program =
        program_of(song("## Lead\nsine 0 0 1\nsine 0.2 1 1\nsine 0.4 2 1\n"
                        "## Other\nsine 1 0 1\n",
                        8, "layer Other\nlayer Lead\n"));
    // No settings file exists yet. Lead is used although Other is listed first, and its notes 0.1
    // s apart are all kept.
    auto chart = program_chart(dir / "tune.track", program);
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(chart->title, "tune");
    EXPECT_EQ(chart->notes.size(), 3u);

    // The gap is in seconds. Of the notes at 0, 0.1 and 0.2 the middle one is too close and goes,
    // while the one exactly at the gap stays.
    write("tune.chart.cfg", "# Chart\nmin_gap 0.2\n");
    chart = program_chart(dir / "tune.track", program);
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(times(*chart), (std::vector<float>{0, 0.2f}));

    write("tune.chart.cfg", "# Chart\nlayer Other\n");
    chart = program_chart(dir / "tune.track", program);
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(times(*chart), (std::vector<float>{0.5f}));

    // A chosen layer that does not exist is an error; the chart does not fall back to Lead.
    write("tune.chart.cfg", "# Chart\nlayer Nothing\n");
    EXPECT_EQ(program_chart(dir / "tune.track", program).error().display(),
              "no layer named Nothing");
}

TEST_F(ProgramChart, EasyAndHardMayPlayLayersOfTheirOwn) {
    // Lead has a note every 0.25 s; the hard part adds the other hand between
    // them, the easy part keeps every other note.
    const auto program =
        program_of(song("## Lead\nsine 0 0 0.5\nsine 0.5 2 0.5\nsine 1 4 0.5\nsine 1.5 5 0.5\n"
                        "## Left\nsine 0.25 -12 0.25\nsine 0.75 -10 0.25\nsine 1 -12 0.5\n"
                        "## Both\nsubtrack Lead 0\nsubtrack Left 0\n"
                        "## Easy Part\nsine 0 0 1\nsine 1 4 1\n",
                        8, "layer Lead\nlayer Left\n"));
    // The gap is small enough to keep notes 0.125 s apart, the spacing of the two hands together.
    // A layer name may contain a space, as the easy one does.
    write("duet.chart.cfg", "# Chart\nmin_gap 0.05\nhard_layer Both\neasy_layer Easy Part\n");
    const auto chart = program_chart(dir / "duet.track", program);
    ASSERT_TRUE(chart) << chart.error().display();
    // The chart's own notes still come from Lead; the other two layers show up when a difficulty
    // is asked for.
    EXPECT_EQ(times(*chart), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    const Config config = Config::builtin();
    // The note of the left hand at beat 1 merges into the Lead's.
    EXPECT_EQ(times(chart_for(*chart, Difficulty::hard, config)),
              (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.75f}));
    EXPECT_EQ(times(chart_for(*chart, Difficulty::normal, config)),
              (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    const Chart easy = chart_for(*chart, Difficulty::easy, config);
    EXPECT_EQ(times(easy), (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(easy.title, "duet");
    // The result holds just the notes of its difficulty, without the separate easy and hard lists
    // of the chart it was made from.
    EXPECT_FALSE(easy.easy_notes || easy.hard_notes);

    // A wrong name for the hard layer fails the whole chart, even though Lead itself could be
    // charted.
    write("duet.chart.cfg", "# Chart\nhard_layer Nothing\n");
    EXPECT_EQ(program_chart(dir / "duet.track", program).error().display(),
              "no layer named Nothing");
}

TEST_F(ProgramChart, PicksALayerWithoutLead) {
    const auto program =
        program_of(song("## Keys\nsine 0 0 1\n## Quiet\n", 8, "layer Quiet\nlayer Keys\n"));
    const auto chart = program_chart(dir / "keys.track", program);
    ASSERT_TRUE(chart) << chart.error().display();
    EXPECT_EQ(chart->notes.size(), 1u);

    // With neither a Lead layer nor any notes there is nothing to pick, which program_chart
    // reports as an error where pick_layer returns an empty optional.
    const auto silent = program_of(song("## Quiet\n", 8, "layer Quiet\n"));
    EXPECT_EQ(program_chart(dir / "keys.track", silent).error().display(), "no layer has notes");
}

TEST_F(ProgramChart, SettingsErrorsCarryTheSettingsPath) {
    write("drums.chart.cfg", "# Chart\nmode drums\n");
    const auto chart =
        program_chart(dir / "drums.track", program_of(song("## Lead\nsine 0 0 1\n")));
    ASSERT_FALSE(chart);
    // The prefix is the path of the settings file, not of the track, so the message points at the
    // file to correct.
    EXPECT_EQ(chart.error().display(),
              (dir / "drums.chart.cfg").string() + ": mode is neither lanes nor piano: drums");
}

TEST(ChartFor, ThinsByTheDifficultysGap) {
    // Built by hand without separate easy or hard notes, so each difficulty has to be thinned from
    // the same 20 notes, 0.1 s apart.
    Chart chart{"t", {}, 10};
    for (int i = 0; i < 20; ++i) chart.notes.push_back({1, 0.1f * i, static_cast<float>(i % 3)});
    const Config config = Config::builtin();
    EXPECT_EQ(chart_for(chart, Difficulty::hard, config).notes.size(), 20u);
    EXPECT_EQ(chart_for(chart, Difficulty::normal, config).notes.size(),
              10u);  // 0.18 s: every other note
    // The gap is measured from the last note kept: after 0 s the note at 0.3 is still too close
    // and 0.4 is taken, which leaves indices 0, 4, 8, 12 and 16.
    EXPECT_EQ(chart_for(chart, Difficulty::easy, config).notes.size(), 5u);  // 0.35 s: every fourth
}

}  // namespace
}  // namespace velorin
