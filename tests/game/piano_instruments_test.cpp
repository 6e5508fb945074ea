/*
 * Checks the instrument list, the bank of sounds behind it and how a song takes a chosen
 * instrument, mostly by comparing parsed results with literal values. The list and the bank are
 * tied by name and order. The song tests parse one shared text afresh each time, so a change made
 * to one program does not reach the next test. Failures are compared by their exact message.
 */
#include <gtest/gtest.h>

#include "game/piano/instruments.hpp"
#include "song/track/format/track_sections.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

TEST(Instruments, BuiltInListInOrder) {
    const auto list = instruments();
    ASSERT_TRUE(list) << list.error().display();
    const std::vector<Instrument> expected{
        {"concert_piano", "Concert Piano", 8},
        {"grand_piano", "Grand Piano", 5},
        {"electric_piano", "Electric Piano", 3.5f},
        {"harp", "Harp", 3},
        {"music_box", "Music Box", 2.5f},
        {"organ", "Organ", 0},
        {"celesta", "Celesta", 2.5f},
        {"koto", "Koto", 2.5f},
    };
    // Vector equality also fixes the order, so moving an entry fails here even if its values stay
    // the same.
    EXPECT_EQ(*list, expected);
    ASSERT_NE(find(*list, "harp"), nullptr);
    EXPECT_EQ(find(*list, "harp")->label, "Harp");
    EXPECT_EQ(find(*list, "kazoo"), nullptr);
}

// The number error carries the parser's own reason after the key, and a subheader with no header
// above it is refused before any instrument is read.
TEST(Instruments, ListErrors) {
    EXPECT_EQ(parse_instruments("# bell\nfade 2\n").error().display(), "missing key bell:label");
    EXPECT_EQ(parse_instruments("# bell\nlabel Bell\nfade long\n").error().display(),
              "key bell:fade is not a number: invalid float literal");
    EXPECT_EQ(parse_instruments("## bell\n").error().display(),
              "Subheader found without a corresponding header");
}

TEST(SoundBank, OneSoundPerInstrument) {
    const auto bank = sound_bank();
    ASSERT_TRUE(bank) << bank.error().display();
    const auto list = instruments();
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(bank->entries.size(), list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        EXPECT_EQ(bank->entries[i].name, (*list)[i].name);
    const Sound* organ = bank->get("organ");
    ASSERT_NE(organ, nullptr);
    EXPECT_EQ(organ->harmonics.size(), 5u);
    EXPECT_FLOAT_EQ(organ->volume, 0.22f);
    // The default piano is the synthesiser's own struck string.
    ASSERT_NE(bank->get("concert_piano"), nullptr);
    EXPECT_EQ(*bank->get("concert_piano"), concert_piano());

    const auto document = parse_track(piano_bank_text);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->meta.title, "Piano Mode Instruments");
    EXPECT_NE(document->meta.description.find("a song's own sound of the same name wins"),
              std::string::npos);
}

// The spaces around harp test trimming, and organ is a second sound tag that must lose to the
// first. Lead and Inner name each other as subtracks, so a walk from Lead has to cope with a
// cycle, while Drums is played by main but not reached from Lead.
const std::string song_text =
    "# Meta\ntitle Keys\n\n## Tags\n\npiano-mode\nsound:  harp  \nsound:organ\n\n"
    "# Songs\n## main\nlength 8\nlayer Lead\nlayer Drums\n\n"
    "# Motifs\n## run\n0 0 1\n\n"
    "# Layers\n"
    "## Lead\nsine 0 0 1\nmotif run 1 sine\nsubtrack Inner 2\n"
    "## Inner\nsaw 0 3 1\nsubtrack Lead 4\n"
    "## Drums\nsaw 0 0 1\n\n"
    "# Sounds\n## harp\nsaw 1\n";

TEST(PianoSounds, SongDefaultIsTheFirstSoundTag) {
    EXPECT_EQ(song_default(program_of(song_text)), "harp");
    EXPECT_EQ(song_default(program_of("# Songs\n## main\nlength 1\n")), std::nullopt);
}

TEST(PianoSounds, TheSongsOwnSoundWins) {
    const auto merged = merged_sounds(program_of(song_text));
    ASSERT_TRUE(merged) << merged.error().display();
    // Still 8, not 9: the song's harp takes the place of the built-in one.
    EXPECT_EQ(merged->entries.size(), 8u);
    ASSERT_NE(merged->get("harp"), nullptr);
    ASSERT_EQ(merged->get("harp")->harmonics.size(), 1u);
    EXPECT_EQ(merged->get("harp")->harmonics[0].waveform, "saw");
    EXPECT_NE(merged->get("koto"), nullptr);
}

TEST(PianoSounds, ApplyToSongReachesSubtracksOnly) {
    SongProgram program = program_of(song_text);
    ASSERT_TRUE(apply_to_song(program, "celesta"));
    const auto& layers = program.document.sections.layers;
    EXPECT_EQ(layers.get("Lead")->notes[0].sound, "celesta");
    EXPECT_EQ(layers.get("Lead")->motifs[0].sound, "celesta");
    EXPECT_EQ(layers.get("Inner")->notes[0].sound, "celesta");
    EXPECT_EQ(layers.get("Drums")->notes[0].sound, "saw");
    EXPECT_NE(program.resolve_sound("celesta"), nullptr);
    // Applying celesta leaves the song's own harp defined as before.
    EXPECT_EQ(program.resolve_sound("harp")->harmonics[0].waveform, "saw");
}

// A failed call must leave the program as it was: no celesta added, and the notes of Keys still on
// saw.
TEST(PianoSounds, ApplyToSongWithoutLeadChangesNothing) {
    SongProgram program =
        program_of("# Songs\n## main\nlength 4\nlayer Keys\n\n# Layers\n## Keys\nsaw 0 0 1\n");
    const auto applied = apply_to_song(program, "celesta");
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().display(), "no Lead layer");
    EXPECT_EQ(program.resolve_sound("celesta"), nullptr);
    EXPECT_EQ(program.document.sections.layers.get("Keys")->notes[0].sound, "saw");
}

}  // namespace
}  // namespace velorin
