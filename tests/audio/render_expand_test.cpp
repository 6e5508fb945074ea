// The notes a layer render plays: placements, tunings, snapping, swing,
// humanize, chords and the errors and limits of the expansion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/render/document_bank.hpp"
#include "audio/render/layer_notes.hpp"
#include "song/expand/groove.hpp"
#include "song/model/random.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// Each test writes a small song as document text, parses it into a program and expands one of its
// layers into placed notes, or into the error that stopped the expansion. No audio is rendered:
// the checks read start, pitch, length, volume, sound and tuning straight from the notes, mostly
// by index, so the order of expansion matters too. The layer asked for must exist in the document,
// because the lookup is dereferenced unchecked; unknown names are tested one level down, in what
// that layer places.
std::expected<std::vector<PlacedNote>, PlayerError> expand(const SongProgram& program,
                                                           const std::string& layer) {
    const DocumentBank bank(program);
    return layer_notes(bank, *bank.find_layer(layer));
}

// The layers text comes last, so callers can append further sections such as motifs or tunings
// after it. It has to define a layer called main, which the song plays.
std::string song_with(const std::string& layers) {
    return "# Songs\n\n## main\nlayer main\n\n# Layers\n\n" + layers;
}

// The humanize test below computes its expected offsets with these same functions, so it would not
// notice a change in them; the fixed values here do. An empty string leaves the 32-bit FNV-1a
// starting value untouched, and rotate16 swaps the two halves of the word.
TEST(RenderExpand, Fnv1aKnownValues) {
    EXPECT_EQ(fnv1a(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a("foobar"), 0xbf9cf968u);
    EXPECT_EQ(rotate16(0x12345678u), 0x56781234u);
}

TEST(RenderExpand, SwingMovesOffbeatsAndScalesLength) {
    const SongProgram program = program_of(song_with(
        "## main\nswing 0.5 0.5\nsine 0 0 0.5\nsine 0.5 0 0.5\nsine 1 0 0.25\nsine 1.5 0 0.5\n"));
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 4u);
    // Within each beat the first half stretches to 0.75, the second shrinks to 0.25.
    EXPECT_FLOAT_EQ((*notes)[0].note.start, 0.0f);
    EXPECT_FLOAT_EQ((*notes)[0].note.duration(), 0.75f);
    EXPECT_FLOAT_EQ((*notes)[1].note.start, 0.75f);
    EXPECT_FLOAT_EQ((*notes)[1].note.duration(), 0.25f);
    EXPECT_FLOAT_EQ((*notes)[2].note.start, 1.0f);
    // Start and end are swung separately and the length is what lies between: the end at 1.25 is
    // halfway through the stretched half, so it moves to 1.375.
    EXPECT_FLOAT_EQ((*notes)[2].note.duration(), 0.375f);
    EXPECT_FLOAT_EQ((*notes)[3].note.start, 1.75f);
}

TEST(RenderExpand, SubtrackSwingWorksOnSongBeatsAndTrimsCountTheWholeExpansion) {
    // The inner layer is placed half a beat late: its swing sees beats 0.5 and 1.
    // Its expansion is own notes (0, 0.5, 4) then motif notes (2, 3): the trim
    // keeps the second to the fourth of them.
    const SongProgram program =
        program_of(song_with("## main\nsubtrack inner 0.5\n  trim 1 3\n\n## inner\n@swing 0.5 "
                             "0.5\nsine 0 0 0.25\nsine 0.5 0 0.25\n"
                             "sine 4 0 0.25\nmotif riff 2 saw\n") +
                   "\n# Motifs\n\n## riff\n0 0 1\n1 0 1\n");
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 3u);
    // The inner beat 0.5 lands on song beat 1, which swing leaves alone. Had swing run before the
    // placement, 0.5 would have become 0.75 and the note would start at 1.25.
    EXPECT_FLOAT_EQ((*notes)[0].note.start, 1.0f);
    EXPECT_FLOAT_EQ((*notes)[1].note.start, 4.75f);
    EXPECT_EQ((*notes)[2].note.sound, "saw");
    // The motif's first note falls on song beat 0.5 + 2 = 2.5 and swings to 2.75. It follows the
    // note at 4.75 because the result keeps expansion order and is not sorted by start.
    EXPECT_FLOAT_EQ((*notes)[2].note.start, 2.75f);
}

TEST(RenderExpand, SwingOfNegativeBeatsWrapsIntoTheGrid) {
    const Swing swing{0.5f, 0.5f};
    // Beat -0.5 is halfway into the beat that begins at -1, so it moves to -1 + 0.75. A remainder
    // that kept the sign would put it outside the grid.
    EXPECT_FLOAT_EQ(swing_beat(-0.5f, swing), -0.25f);
    EXPECT_FLOAT_EQ(swing_beat(-1.0f, swing), -1.0f);
    EXPECT_FLOAT_EQ(swing_beat(2.25f, swing), 2.375f);
}

TEST(RenderExpand, HumanizeOffsetsFollowTheSeededHash) {
    const std::string layer = "## main\nhumanize 0.1 0.2 seed 7\nsine 1 3 1\nsaw 2 3 1\n";
    const SongProgram program = program_of(song_with(layer));
    auto first = expand(program, "main");
    auto again = expand(program, "main");
    ASSERT_TRUE(first && again);
    ASSERT_EQ(first->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Compared exactly, not approximately: expanding the same program twice has to give
        // identical notes.
        EXPECT_EQ((*first)[i].note.start, (*again)[i].note.start);
        EXPECT_EQ((*first)[i].note.volume, (*again)[i].note.volume);
    }
    // The offsets as written out: h = fnv1a(sound) ^ seed*golden ^ rotate16(pitch) ^ start ^ salt.
    const std::uint32_t h = fnv1a("sine") ^ (7u * 0x9e3779b9u) ^
                            rotate16(std::bit_cast<std::uint32_t>(3.0f)) ^
                            std::bit_cast<std::uint32_t>(1.0f) ^ 0x68756d61u;
    // Index 0 draws the start offset and index 1 the volume offset, each mapped by 2u - 1 so that
    // it can go either way. The pitch bits are rotated before they are mixed in; otherwise an
    // equal pitch and start would cancel out under the exclusive or.
    EXPECT_FLOAT_EQ((*first)[0].note.start, 1.0f + 0.1f * (2.0f * unit(h, 0, 0) - 1.0f));
    EXPECT_FLOAT_EQ((*first)[0].note.volume, 1.0f + 0.2f * (2.0f * unit(h, 1, 0) - 1.0f));

    // Another sound on the second note changes only that note's offsets.
    const SongProgram changed =
        program_of(song_with("## main\nhumanize 0.1 0.2 seed 7\nsine 1 3 1\ntriangle 2 3 1\n"));
    auto other = expand(changed, "main");
    ASSERT_TRUE(other.has_value());
    // The hash is built from a note's own sound, pitch and start plus the seed, not from a running
    // generator, so editing one note leaves its neighbours where they were.
    EXPECT_EQ((*other)[0].note.start, (*first)[0].note.start);
    EXPECT_NE((*other)[1].note.start, (*first)[1].note.start);
}

TEST(RenderExpand, HumanizeNeverMovesBeforeTheStart) {
    const SongProgram program =
        program_of(song_with("## main\nhumanize 4\nsine 0 0 1\nsine 0 1 1\nsine 0 2 1\n"));
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    // With an amount of 4 beats, a note at beat 0 can draw an offset far below zero. The three
    // pitches give three different hashes, and so three draws to test the lower bound with.
    for (const PlacedNote& p : *notes) EXPECT_GE(p.note.start, 0.0f);
}

TEST(RenderExpand, MotifPlacementTrimsOverridesAndMoves) {
    const SongProgram program =
        program_of(song_with("## main\nmotif riff 8 saw transpose 2\n  note 1 pitch 10\n  note 2 "
                             "skip\n  trim 1 3\n") +
                   "\n# Motifs\n\n## riff\n0 0 1\n1 1 1\n2 2 1\n3 3 1\n4 4 1\n");
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    // Notes 1..3 are kept, note 2 is skipped, note 1 gets its new pitch.
    ASSERT_EQ(notes->size(), 2u);
    // The motif's notes carry no sound of their own; it comes from the placement.
    EXPECT_EQ((*notes)[0].note.sound, "saw");
    EXPECT_FLOAT_EQ((*notes)[0].note.start, 9.0f);
    // The override replaces the motif's pitch and the transpose is added after it: 10 + 2 = 12.
    // Note numbers in overrides count from 0 in the untrimmed motif, so note 1 is the one at 8 + 1
    // = 9.
    EXPECT_FLOAT_EQ((*notes)[0].note.pitch, 12.0f);
    EXPECT_FLOAT_EQ((*notes)[1].note.start, 11.0f);
    EXPECT_FLOAT_EQ((*notes)[1].note.pitch, 5.0f);
}

TEST(RenderExpand, SubtracksCarryTheirTuningRootAndPlacementSnap) {
    const SongProgram program =
        program_of(song_with("## main\nsubtrack inner 4 transpose 1 snap major\n\n## inner\n@root "
                             "220 @tuning five\nsine 0 0.4 1\n"
                             "sine 1 2 1\n  pitch 0 0, 1 2\n") +
                   "\n# Tunings\n\n## five\nequal 5\n\n# Scales\n\n## major\n0 2 4\n");
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 2u);
    const PlacedNote& a = (*notes)[0];
    EXPECT_FLOAT_EQ(a.note.start, 4.0f);
    // The outer layer sets neither tuning nor root, so both values come from the inner layer and
    // travel with each note.
    EXPECT_EQ(a.tuning->step_count(), 5u);
    EXPECT_FLOAT_EQ(a.base_frequency, 220.0f);
    // 0.4 + 1 rounds to 1, halfway between slots 0 and 2: the tie goes to the lower slot.
    EXPECT_FLOAT_EQ(a.note.pitch, 0.0f);
    // 2 + 1 = 3 snaps to 2; its curve's end at 3 + 2 = 5 is slot 0 of the next period.
    const PlacedNote& b = (*notes)[1];
    // The transpose is applied before the snap. Step 3 lies midway between slots 2 and 4, and the
    // tie again goes down.
    EXPECT_FLOAT_EQ(b.note.pitch, 2.0f);
    const std::vector<WavePoint> curve = b.note.pitch_curve();
    ASSERT_FALSE(curve.empty());
    EXPECT_FLOAT_EQ(curve.front().y, 0.0f);
    // Curve values are relative to the note's snapped pitch: the end snaps to step 5, and 5 - 2 =
    // 3.
    EXPECT_FLOAT_EQ(curve.back().y, 3.0f);
    EXPECT_FLOAT_EQ(b.note.duration(), 1.0f);
}

TEST(RenderExpand, ChordsBecomeOneNotePerOffset) {
    const SongProgram program =
        program_of(song_with("## main\nsine 1 0 2 chord 0 4 7 volume 0.5\n"));
    auto notes = expand(program, "main");
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 3u);
    const float pitches[] = {0.0f, 4.0f, 7.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ((*notes)[i].note.pitch, pitches[i]);
        EXPECT_FLOAT_EQ((*notes)[i].note.start, 1.0f);
        // Each chord note keeps the full written volume; it is not shared out among the three.
        EXPECT_FLOAT_EQ((*notes)[i].note.volume, 0.5f);
        // The offsets are already in the pitches, so a list left on the notes would describe the
        // chord a second time.
        EXPECT_TRUE((*notes)[i].note.chord.empty());
    }
}

TEST(RenderExpand, ErrorsNameTheMissingEntry) {
    struct Case {
        const char* layers;
        const char* message;
    };
    // In the first case main leads to a, then b, then a again: the error names the layer met a
    // second time, not the one that placed it. The tuning and scale cases cover both places a name
    // can stand, on the layer itself and on a placement.
    const Case cases[] = {
        {"## main\nsubtrack a 0\n\n## a\nsubtrack b 0\n\n## b\nsubtrack a 0\n",
         "cyclic subtrack 'a'"},
        {"## main\nsubtrack main 0\n", "cyclic subtrack 'main'"},
        {"## main\nsubtrack nowhere 0\n", "unknown layer 'nowhere'"},
        {"## main\nmotif nothing 0 sine\n", "unknown motif 'nothing'"},
        {"## main\n@tuning odd\nsine 0 0 1\n", "unknown tuning 'odd'"},
        {"## main\nsubtrack a 0 tuning odd\n\n## a\nsine 0 0 1\n", "unknown tuning 'odd'"},
        {"## main\nsubtrack a 0 snap blues\n\n## a\nsine 0 0 1\n", "unknown scale 'blues'"},
    };
    for (const Case& c : cases) {
        const SongProgram program = program_of(song_with(c.layers));
        auto notes = expand(program, "main");
        ASSERT_FALSE(notes.has_value()) << c.layers;
        EXPECT_EQ(notes.error().display(), c.message);
    }
}

TEST(RenderExpand, PlacementsThatMultiplyHitTheNoteCap) {
    // Each layer places the one below twice: 2^21 notes at the top.
    std::string layers = "## main\nsubtrack l20 0\nsubtrack l20 1\n\n## l0\nsine 0 0 1\n\n";
    // Layer lN expands to 2^N notes, so l20 holds exactly 1048576, which is still within the cap.
    // Only main, placing it twice, goes over, which is why the message names main. Placing the
    // same layer twice side by side is not a cycle.
    for (int i = 1; i <= 20; ++i) {
        layers += "## l" + std::to_string(i) + "\nsubtrack l" + std::to_string(i - 1) +
                  " 0\nsubtrack l" + std::to_string(i - 1) + " 1\n\n";
    }
    const SongProgram program = program_of(song_with(layers));
    auto notes = expand(program, "main");
    ASSERT_FALSE(notes.has_value());
    EXPECT_EQ(notes.error().display(),
              "document error: layer 'main' places more than 1048576 notes");
}

}  // namespace
}  // namespace velorin
