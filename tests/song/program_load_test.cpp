// Song programs: document-level checks, the entry song, song length and the
// name look-ups.
#include <gtest/gtest.h>

#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

// Loads one document as the only source. Its name is given twice, since from_sources finds the
// entry by matching it against the source names.
std::expected<SongProgram, ParseError> load_text(const std::string& text) {
    const std::vector<NamedSource> sources{{"song.track", text}};
    return SongProgram::from_sources("song.track", sources);
}

// Returns the error text, or "loaded" on success, so one comparison covers both outcomes.
std::string error_of(const std::string& text) {
    auto program = load_text(text);
    return program ? "loaded" : program.error().display();
}

TEST(ProgramChecks, PreambleHoldsOnlyImports) {
    // The cases of this test append a valid song, since a document without one fails with a
    // different error.
    const std::string songs = "# Songs\n\n## main\n";
    // Prose passes because the check goes by directive words at the start of a line.
    EXPECT_EQ(error_of("@import std:drums\n\nfree text passes\n" + songs), "loaded");
    EXPECT_EQ(error_of("\n tempo 120\n" + songs),
              "line 2: 'tempo' outside a song block does nothing: a song header belongs in a '## "
              "<name>' block "
              "under '# Songs'");
    // The '@' form gets its own message, which names '@import' as the one directive allowed here.
    EXPECT_EQ(error_of("@tempo 120\n" + songs),
              "line 1: '@tempo' outside a song block does nothing: only '@import' is a "
              "document-level directive, "
              "a song header belongs in a '## <name>' block under '# Songs'");
    EXPECT_EQ(error_of("import std:drums\n" + songs),
              "line 1: 'import' outside the '# Imports' section is read by nobody: list the path "
              "as a line of "
              "'# Imports', or write '@import'");
    for (const char* word :
         {"jump", "seed", "param", "layer", "length", "marker", "jump-at", "signature"}) {
        EXPECT_EQ(error_of(std::string(word) + " x\n" + songs),
                  "line 1: '" + std::string(word) +
                      "' outside a song block does nothing: a song header belongs in a '## <name>' "
                      "block under "
                      "'# Songs'");
    }
}

TEST(ProgramChecks, LinesAboveTheFirstEntryFail) {
    EXPECT_EQ(error_of("# Songs\n\nstray words\n\n## main\n"),
              "'stray words' sits before the first block of '# Songs', where nothing reads it: "
              "move it into a "
              "'## <name>' block under '# Songs'");
    // One word before the colon is taken for an old one-line sound, so the message shows the new
    // form.
    EXPECT_EQ(error_of("# Songs\n\n## main\n\n# Sounds\n\nkick: sine 1\n"),
              "the pre-0.20 one-line sound syntax was replaced by a '## kick' block, one harmonic "
              "per line and "
              "every setting as its own line");
    // With a space in the name the line no longer counts as a one-line sound and gets the general
    // message.
    EXPECT_EQ(error_of("# Songs\n\n## main\n\n# Sounds\n\nmy kick: sine 1\n"),
              "'my kick: sine 1' sits before the first block of '# Sounds', where nothing reads "
              "it: move it into "
              "a '## <name>' block under '# Sounds'");
    // A section with an unknown title is not checked for stray lines.
    EXPECT_EQ(error_of("# Songs\n\n## main\n\n# Unknown\n\nanything\n"), "loaded");
}

TEST(ProgramEntry, FirstSongIsTheEntry) {
    auto program = load_text("# Songs\n\n## intro\ntempo 90\n\n## main\n");
    ASSERT_TRUE(program) << program.error().display();
    // Position decides, not the name: 'main' comes second and is not chosen.
    EXPECT_EQ(program->entry, "intro");
    // Compares addresses: both calls must return the same stored song, not a copy.
    EXPECT_EQ(&program->entry_song(), program->resolve_song("intro"));
    EXPECT_FALSE(program->base.has_value());

    EXPECT_EQ(error_of("# Sounds\n\n## kick\nsine 1\n"),
              "line 0: the entry document defines no song");
    const std::vector<NamedSource> sources{{"a.track", "# Songs\n\n## main\n"}};
    auto missing = SongProgram::from_sources("b.track", sources);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "entry 'b.track' is not among the given sources");
    // The first number counts document lines, the second counts lines inside the block: 'tempo x'
    // is the fourth line of the document and the first under '## main'.
    EXPECT_EQ(error_of("# Songs\n\n## main\ntempo x\n"),
              "line 4: line 1: invalid number for tempo: 'x'");
}

TEST(ProgramEntry, MinimalImportedRecordingLoads) {
    const std::vector<NamedSource> sources{
        {"recording.track",
         "# Songs\n\n## recording\ntempo 60\nlength 12.5\nlayer audio\n\n"
         "# Layers\n\n## audio\nclip 0 0 12.5\n\n"
         "# Sounds\n\n## clip\nsample \"take.wav\"\n"}};
    auto program = SongProgram::from_sources("recording.track", sources);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->entry, "recording");
    EXPECT_EQ(program->song_length("recording"), 12.5f);
    ASSERT_NE(program->resolve_sound("clip"), nullptr);
    EXPECT_TRUE(program->resolve_sound("clip")->is_sampler());
}

TEST(ProgramLength, LatestNoteEndThroughPlacements) {
    // A placement adds its beat to the notes inside. In b, c at 10 ends at 10 + 4 + 1 = 15 and m
    // at 20 ends at 20 + 2 + 0.5 = 22.5, the latest. The layer named 'missing' is not defined and
    // adds nothing.
    auto program = load_text(
        "# Songs\n\n## main\nlayer a\nlayer b\nlayer missing\n\n## stated\nlength 3\nlayer a\n\n## "
        "empty\n\n"
        "# Layers\n\n"
        "## a\nsine 0 0 2\nsine 1 0 1\n  pitch 0 0, 0.5 2, 1 0\n\n"
        "## b\nsubtrack c 10\nmotif m 20 sine\n\n"
        "## c\nsine 4 0 1\n\n"
        "## trimmed\nsubtrack c 0\n  trim 1 5\nmotif m 0 sine\n  note 1 duration 10\n  note 0 "
        "skip\n\n"
        "# Motifs\n\n## m\n0 0 1\n2 0 0.5\n");
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->song_length("main"), 22.5f);  // motif m at 20 ends at 22.5
    // A stated length wins over the notes: layer a alone would give 2.
    EXPECT_EQ(program->song_length("stated"), 3.0f);
    // A negative stated length is raised to 0.
    EXPECT_EQ(load_text("# Songs\n\n## s\nlength -4\n")->song_length("s"), 0.0f);
    EXPECT_EQ(program->song_length("empty"), 0.0f);
    // An unknown song gives no value, which differs from the 0 of an empty one.
    EXPECT_EQ(program->song_length("nothing"), std::nullopt);
}

TEST(ProgramLength, OverridesAndTrimsOfPlacementsCount) {
    // The trim keeps only the first note of c, which ends at 5; without it the note at 100 would
    // give 101. Motif note 1 starts at 2 and lasts 10, so it ends at 12.
    auto program = load_text(
        "# Songs\n\n## s\nlayer trimmed\n\n"
        "# Layers\n\n"
        "## c\nsine 4 0 1\nsine 100 0 1\n\n"
        "## trimmed\nsubtrack c 0\n  trim 0 1\nmotif m 0 sine\n  note 1 duration 10\n  note 0 "
        "skip\n\n"
        "# Motifs\n\n## m\n0 0 1\n2 0 0.5\n");
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->song_length("s"),
              12.0f);  // c trimmed to its first note; motif note 1 lasts 10
}

TEST(ProgramLength, MotifTrimsAndOverrides) {
    // Notes in written order end at 1, 2.5, 5 and 4; the motif is placed at 10.
    struct Case {
        const char* under_placement;
        float length;
    };
    // trim takes a first index and a count, so 'trim 3 5' leaves note 3 alone, ending at 10 + 4 =
    // 14. Indices refer to the motif as written, and skipped notes still hold their place: with 2
    // and 3 skipped, 'trim 2 2' leaves nothing. When no note is left the length is 0, not the
    // placement beat 10.
    const Case cases[] = {
        {"", 15.0f},
        {"  trim 0 2\n", 12.5f},
        {"  trim 3 5\n", 14.0f},
        {"  trim 9 1\n", 0.0f},
        {"  trim 0 0\n", 0.0f},
        {"  note 2 skip\n", 14.0f},
        {"  note 2 skip\n  note 2 duration 20\n", 14.0f},  // the first override of a note applies
        {"  note 2 duration 20\n", 31.0f},
        {"  note 3 start 0\n  trim 2 2\n", 15.0f},
        {"  note 2 skip\n  note 3 skip\n  trim 2 2\n", 0.0f},
        {"  note 0 pitch 3\n  note 9 skip\n", 15.0f},
    };
    for (const Case& c : cases) {
        auto program = load_text(
            std::string("# Songs\n\n## s\nlayer a\n\n# Layers\n\n## a\nmotif m 10 sine\n") +
            c.under_placement + "\n# Motifs\n\n## m\n0 0 1\n2 0 0.5\n1 0 4\n3 0 1\n");
        ASSERT_TRUE(program) << c.under_placement << program.error().display();
        EXPECT_EQ(program->song_length("s"), c.length) << c.under_placement;
    }
}

TEST(ProgramLength, TrimsOfHugeMaterialStayExact) {
    // c20 expands to over two million notes; a trim that keeps its first
    // notes needs only those, however often the material is placed.
    std::string text =
        "# Songs\n\n## s\nlayer top\n\n## late\nlayer late\n\n# Layers\n\n## c0\nsine 0 0 1\nsine "
        "1 0 1\n";
    // Each layer places the one before it twice, one beat apart, so the count doubles: c0 has 2
    // notes and c20 has 2^21 = 2097152.
    for (int i = 1; i <= 20; ++i) {
        const std::string inner = std::to_string(i - 1);
        text += "\n## c";
        text += std::to_string(i);
        text += "\nsubtrack c" + inner + " 0\nsubtrack c" + inner + " 1\n";
    }
    text += "\n## top\n";
    // Each of the 200 placements keeps a single note of one beat; the last starts at 199 and ends
    // at 200.
    for (int i = 0; i < 200; ++i) {
        text += "subtrack c20 ";
        text += std::to_string(i);
        text += "\n  trim 0 1\n";
    }
    // Index 4 is the first note of the second placement of c1 inside c2: it
    // starts at 1 and lasts 1.
    text += "\n## late\nsubtrack c20 500\n  trim 4 1\n";
    auto program = load_text(text);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->song_length("s"), 200.0f);
    // Placement beat 500, plus start 1 inside c20, plus duration 1.
    EXPECT_EQ(program->song_length("late"), 502.0f);
}

TEST(ProgramLength, PlacementCyclesLoadAndEnd) {
    // The cycle is not a load error. The note that a holds itself, ending at 1, does not count
    // either, as the whole layer fails to expand.
    auto program = load_text(
        "# Songs\n\n## s\nlayer a\n\n# Layers\n\n## a\nsine 0 0 1\nsubtrack b 4\n\n## b\nsine 0 0 "
        "2\nsubtrack a 8\n");
    ASSERT_TRUE(program) << program.error().display();
    // a places b places a: the layer cannot be expanded (the chart and the
    // render report the cycle), so it plays and adds nothing.
    EXPECT_EQ(program->song_length("s"), 0.0f);
}

TEST(ProgramLength, LongPlacementChainsNeedNoDeepRecursion) {
    // A chain of layers each placing the next one beat later: 255 layers nest
    // as deep as an expansion goes; a chain of 100000 fails to expand (and adds
    // nothing) without exhausting the stack.
    const auto chain = [](int layers) {
        // The last layer holds the only note. With 255 layers it is moved by 254 placements of one
        // beat and lasts 1, so it ends at 255.
        std::string text = "# Songs\n\n## s\nlayer l0\n\n# Layers\n\n";
        for (int i = 0; i + 1 < layers; ++i) {
            text += "## l" + std::to_string(i) + "\nsubtrack l" + std::to_string(i + 1) + " 1\n";
        }
        return text + "## l" + std::to_string(layers - 1) + "\nsine 0 0 1\n";
    };
    for (const auto& [layers, length] : {std::pair{255, 255.0f}, std::pair{100000, 0.0f}}) {
        auto program = load_text(chain(layers));
        ASSERT_TRUE(program) << program.error().display();
        EXPECT_EQ(program->song_length("s"), length) << layers;
    }
}

TEST(ProgramLookups, FindTheFirstEntryOfEachName) {
    auto program = load_text(
        "# Songs\n\n## s\njump t\n\n## t\n\n## s\nlength 9\n\n"
        "# Samples\n\n## take\nfile \"take.wav\"\n\n"
        "# Tunings\n\n## just\n1\n9/8\n\n# Scales\n\n## penta\n0 2 4 7 9\n\n"
        "# Waves\n\n## saw\n0 0\n1 1\n\n# Subtitles\n\n## words\n0 hi\n\n"
        "# Snapshots\n\n## calm\nenergy 0\n\n# Reverb\n\n## hall\nmix 0.5\n");
    ASSERT_TRUE(program) << program.error().display();
    // Two blocks are named s and the second has length 9, so an unset length proves that the first
    // one was returned.
    EXPECT_FALSE(program->resolve_song("s")->length.has_value());
    // resolve_jump accepts a parsed jump as well as a plain song name.
    EXPECT_EQ(program->resolve_jump(program->entry_song().jumps[0]), program->resolve_song("t"));
    EXPECT_EQ(program->resolve_jump("nowhere"), nullptr);
    EXPECT_NE(program->resolve_sample("take"), nullptr);
    EXPECT_NE(program->resolve_tuning("just"), nullptr);
    EXPECT_NE(program->resolve_scale("penta"), nullptr);
    EXPECT_EQ(program->resolve_wave("saw")->points.size(), 2u);
    EXPECT_EQ(program->resolve_subtitles("words")->subtitles.size(), 1u);
    EXPECT_EQ(program->resolve_snapshot("calm")->values.at("energy"), 0.0f);
    EXPECT_EQ(program->resolve_reverb_preset("hall")->mix, 0.5f);
    EXPECT_EQ(program->resolve_layer("Hall"), nullptr);
    EXPECT_EQ(program->resolve_motif("m"), nullptr);
}

}  // namespace
}  // namespace velorin
