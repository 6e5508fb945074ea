// The chart, the notes the layer render plays and the song length come from
// one expansion: for the tricky placements they agree note for note.
#include "support/expansion_agreement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/render/layer_notes.hpp"
#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// One song text with the chart times and the length worked out by hand, so that chart and render
// cannot agree on a wrong result unnoticed.
struct Case {
    const char* name;
    std::string text;
    std::vector<float> times;  // of the chart, in seconds (60 bpm: one beat a second)
    float length;              // song length in beats
};

// Puts the Songs section before the given body. The songs argument lists the layers the song plays
// and has to end with a newline, because the blank line before the body is added after it.
std::string song(const std::string& body, const std::string& songs = "layer Lead\n") {
    return "# Songs\n## main\ntempo 60\n" + songs + "\n" + body;
}

// Two notes of one beat, at beats 0 and 4. Placed at beat 2 they start at 2 and 6 and end at 7.
const std::string motif_m = "# Motifs\n## m\n0 0 1\n4 0 1\n\n";

TEST(ExpansionAgreement, ChartRenderAndLengthDescribeTheSameNotes) {
    // Trim takes a first index and a count over the whole expansion: of starts 0, 2 and 6, "trim 1
    // 2" keeps 2 and 6 without moving them. Swing takes an amount and a step and works on song
    // beats. With 0.5 0.5 and a placement at 0.5, the note at song beat 0.5 moves to 0.75, the one
    // at 1 stays, and its end at 1.25 moves to 1.375. An override's start is in the placed layer's
    // beats, and skipped notes keep their index: note 2 with start 3, placed at 1, sounds at 4.
    const Case cases[] = {
        {"trim of a subtrack over a layer with a motif keeps the first of all its notes",
         song(motif_m + "# Layers\n## Lead\nsubtrack inner 0\n  trim 0 1\n## inner\nsine 0 0 "
                        "1\nmotif m 2 sine\n"),
         {0},
         1},
        {"trim reaching into the motif's notes",
         song(motif_m + "# Layers\n## Lead\nsubtrack inner 0\n  trim 1 2\n## inner\nsine 0 0 "
                        "1\nmotif m 2 sine\n"),
         {2, 6},
         7},
        {"swing of a placed layer works on song beats",
         song("# Layers\n## Lead\nsubtrack inner 0.5\n## inner\nswing 0.5 0.5\nsine 0 0 0.25\nsine "
              "0.5 1 0.25\n"),
         {0.75f, 1},
         1.375f},
        {"nested subtracks swing by their own layer only",
         song("# Layers\n## Lead\nswing 0.5 0.5\nsine 0.5 0 0.1\nsubtrack A 0.5\n"
              "## A\nswing 0.25 0.5\nsine 0 1 0.1\nsine 0.5 2 0.1\nsubtrack B 0.5\n## B\nsine 0.25 "
              "3 0.5\n"),
         {0.625f, 0.75f, 1, 1.25f},
         1.75f},
        {"overrides of a subtrack count its whole expansion",
         song(motif_m +
              "# Layers\n## Lead\nsubtrack inner 1\n  note 0 skip\n  note 2 pitch 5 start 3\n"
              "## inner\nsine 0 0 1\nmotif m 2 sine\n"),
         {3, 4},
         5},
        {"overrides and trims of nested placements",
         song(motif_m + "# Layers\n## Lead\nsubtrack A 10\n  trim 1 2\n## A\nsine 0 0 1\nsubtrack "
                        "B 1\n  note 0 pitch 7\n"
                        "## B\nmotif m 0 sine\n"),
         {11, 15},
         16},
        {"a looping layer: the chart of the written notes, the length of the song",
         song("# Layers\n## Lead\n@loop 2\nsine 0 0 1\nsine 1 2 1\nsine 3 4 1\n"),
         {0, 1, 3},
         4},
        {"snapping after every transposition, chords at the top note",
         song("# Scales\n## triad\n0 4 7\n\n# Motifs\n## m\n0 0 1\n1 4 1 chord 0 3\n\n"
              "# Layers\n## Lead\nmotif m 0 sine transpose 1 snap triad\nsubtrack inner 4 "
              "transpose 1\n"
              "## inner\nsubtrack deeper 0 transpose 1 snap triad\n## deeper\nsine 0 0 1\nsine 1 5 "
              "1 chord 0 2\n"),
         {0, 1, 4, 5},
         6},
        {"tunings of placements reach their notes",
         song("# Tunings\n## five\nequal 5\n\n# Scales\n## two\n0 2\n\n"
              "# Layers\n## Lead\nsubtrack inner 0 tuning five snap two\n## inner\nsine 0 3 "
              "1\nsine 1 4 1\n"),
         {0, 1},
         2},
        {"merged starts and a second layer that outlasts the chart",
         song("# Layers\n## Lead\nsine 0 0 1\nsine 0.0005 4 1\nsubtrack Pad 2\n## Pad\nsine 0 9 "
              "1\n## Bass\nsine 0 0 12\n",
              "layer Lead\nlayer Bass\n"),
         {0, 2},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongProgram program = program_of(c.text);
        // An empty string means that the chart, the render and the length agree. The checks below
        // then compare with the expected numbers, which agreement alone would not prove.
        EXPECT_EQ(testing::expansion_disagreement(program), "");
        const auto chart = chart_from_program(program, "t");
        ASSERT_TRUE(chart) << chart.error().display();
        std::vector<float> times;
        for (const ChartNote& note : chart->notes) times.push_back(note.time);
        // Exact comparison works because the expected times are fractions a float holds exactly,
        // such as 0.625.
        EXPECT_EQ(times, c.times);
        // A song without a length becomes -1, which matches no case and so fails the comparison.
        EXPECT_FLOAT_EQ(program.song_length("main").value_or(-1), c.length);
    }
}

TEST(ExpansionAgreement, HumanizeMovesTheSoundButNotTheChart) {
    const std::string layers =
        "# Layers\n## Lead\nhumanize 0.2 0.1 seed 3\nsine 1 0 1\nsine 2 4 1\n";
    // The same two notes with and without the humanize line, so that the chart can be compared
    // with one that has nothing to ignore.
    const SongProgram loose = program_of(song(layers));
    const SongProgram strict = program_of(song("# Layers\n## Lead\nsine 1 0 1\nsine 2 4 1\n"));
    const auto a = chart_from_program(loose, "t");
    const auto b = chart_from_program(strict, "t");
    ASSERT_TRUE(a && b);
    // Equal sizes must be certain before the loop indexes both lists.
    ASSERT_EQ(a->notes.size(), b->notes.size());
    for (std::size_t i = 0; i < a->notes.size(); ++i) EXPECT_EQ(a->notes[i].time, b->notes[i].time);

    const DocumentBank bank(loose);
    const auto played = layer_notes(bank, *bank.find_layer("Lead"));
    ASSERT_TRUE(played);
    // The first note is written at beat 1, so any other start comes from humanize.
    EXPECT_NE((*played)[0].note.start, 1.0f);
    // The agreement check has to allow for the shift, since the sound now starts away from its
    // chart note.
    EXPECT_EQ(testing::expansion_disagreement(loose), "");
}

TEST(ExpansionAgreement, ErrorsAreTheSameForChartAndRender) {
    struct Error {
        std::string layers;
        const char* chart;
        const char* render;
    };
    // Both sides must refuse the same song for the same reason, and they differ in wording alone:
    // the render puts the name in quotes. In the first case Lead places A and A places Lead again,
    // and the message names A.
    const Error cases[] = {
        {"## Lead\nsubtrack A 0\n## A\nsubtrack Lead 0\n", "cyclic subtrack A",
         "cyclic subtrack 'A'"},
        {"## Lead\nsubtrack A 0 snap none\n## A\nsine 0 0 1\n", "unknown scale none",
         "unknown scale 'none'"},
        {"## Lead\n@tuning odd\nsine 0 0 1\n", "unknown tuning odd", "unknown tuning 'odd'"},
    };
    for (const Error& c : cases) {
        // The faulty layers still give a program. The error appears when the layer is expanded,
        // once for the chart and once for the render.
        const SongProgram program = program_of(song("# Layers\n" + c.layers));
        const auto chart = chart_from_program(program, "t");
        ASSERT_FALSE(chart) << c.chart;
        EXPECT_EQ(chart.error().display(), c.chart);
        const DocumentBank bank(program);
        const auto played = layer_notes(bank, *bank.find_layer("Lead"));
        ASSERT_FALSE(played) << c.render;
        EXPECT_EQ(played.error().display(), c.render);
    }
}

}  // namespace
}  // namespace velorin
