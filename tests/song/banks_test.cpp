// The built-in sound banks: their texts, their sounds and how they import.
#include "song/track/format/banks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/track/format/track_sections.hpp"

namespace velorin {
namespace {

// Both pointers refer to string literals, which live as long as the program, so a row owns no
// text. The separator is cut out wherever it occurs, so a setting must not contain "; " itself.
struct SoundRow {
    const char* name;
    const char* lines;  // separated by "; "
};

// One expected bank. The order of its sounds matters, because the tests build the text in that
// order and compare the parsed entries by index.
struct BankRow {
    const char* name;
    const char* title;
    // Each bank has a single tag, and it need not be unique: both drum banks use "drums".
    const char* tag;
    const char* description;
    std::vector<SoundRow> sounds;
};

const std::vector<BankRow>& bank_table() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // row pointers stay valid. std:instruments has no row, since it holds only imports and no
    // sounds. The soft drum rows write settings without the leading "@" that the other banks use;
    // the text must match each bank's own style.
    static const std::vector<BankRow> table{
        {"std:orchestral",
         "Orchestral Sounds",
         "orchestral",
         "Acoustic-style instrument palette: mallets, winds, reed/sax, piano and pads",
         {
             {"lead",
              "sine 1; sine@2 0.5; sine@1.5 0.15; @attack 0.01; @decay 0.8 ease-out; @volume 0.42"},
             {"marimba", "sine 1; sine@2 0.4; @attack 0.004; @decay 0.5 ease-out; @volume 0.5"},
             {"glock",
              "sine 1; sine@2 0.6; sine@4 0.25; @attack 0.002; @decay 1.8 ease-out; @volume 0.26"},
             {"pluck", "triangle 1; sine@2 0.3; @attack 0.005; @decay 0.7 ease-out; @volume 0.4"},
             {"pad",
              "sine 1; triangle@0.5 0.5; triangle 0.2; @attack 0.5 ease-in; @decay 3 ease-out; "
              "@volume 0.2"},
             {"bass",
              "triangle 1; triangle@0.5 0.6; @attack 0.01; @decay 0.6 ease-out; @volume 0.5"},
             {"drone",
              "triangle 1; triangle@0.5 0.7; soft_square 0.15; @distortion 1.5; @attack 0.3 "
              "ease-in; @decay 2.5 ease-out; @volume 0.3"},
             {"reed",
              "soft_square 1; sine@2 0.3; sine@1.5 0.2; @distortion 1.2; @attack 0.04; @decay 1 "
              "ease-out; @volume 0.3"},
             {"flute", "sine 1; sine@2 0.12; @attack 0.04; @decay 0.5 ease-out; @volume 0.4"},
             {"sax",
              "sine 0.55; soft_square 0.3; sine@2 0.12; sine@1.5 0.12; @attack 0.05; @decay 0.7 "
              "ease-out; @volume 0.32"},
             {"piano",
              "sine 0.7; triangle 0.2; sine@2 0.12; @attack 0.002; @decay 1.2 ease-out; @volume "
              "0.4"},
             {"panflute",
              "sine 1; sine@2 0.12; sine@3 0.06; @attack 0.03; @decay 0.3 ease-out; @volume 0.42"},
             {"horn",
              "soft_square 0.8; sine@2 0.25; triangle@0.5 0.4; @distortion 1.4; @attack 0.08; "
              "@decay 0.4 ease-out; @sustain 0.85; @volume 0.38"},
             {"strings",
              "saw 0.35; triangle 0.5; sine@2 0.2; @attack 0.25 ease-in; @decay 1.2 ease-out; "
              "@sustain 0.6; @volume 0.25"},
             {"timpani",
              "sine@0.5 1; @attack 0.001; @decay 0.5 ease-out; @noise 0.15; @slide 8 0.12; @volume "
              "0.8"},
         }},
        {"std:chiptune",
         "Chiptune Sounds",
         "chiptune",
         "8-bit style square/saw leads, bass and blips for retro or action tracks",
         {
             {"pulse1", "soft_square 1; @decay 0.4 ease-out; @volume 0.3"},
             {"pulse2", "soft_square 1; sine@2 0.2; @decay 0.3 ease-out; @volume 0.28"},
             {"tri_bass", "triangle 1; triangle@0.5 0.5; @volume 0.5"},
             {"blip", "soft_square 1; @decay 0.12 ease-out; @volume 0.3"},
             {"arp", "saw 1; @decay 0.2 ease-out; @volume 0.25"},
             {"lead_saw", "saw 1; sine@1.5 0.2; @decay 0.5 ease-out; @volume 0.28"},
             {"noise_hit", "soft_square 0.2; @decay 0.1 ease-out; @noise 0.8; @volume 0.3"},
         }},
        {"std:drums",
         "Drum Sounds",
         "drums",
         "Synthesized percussion kit: kick, snare, toms, hats, claps and rim",
         {
             {"kick", "sine 1; @decay 0.25 ease-out; @slide 5 0.04; @volume 0.9"},
             {"tom", "sine 1; @decay 0.35 ease-out; @slide 12 0.15; @volume 0.7"},
             {"snare", "soft_square 0.5; @decay 0.18 ease-out; @noise 0.9; @volume 0.6"},
             {"clap", "soft_square 0.2; @decay 0.14 ease-out; @noise 1; @volume 0.5"},
             {"rim", "soft_square 0.4; @decay 0.06 ease-out; @noise 0.5; @volume 0.4"},
             {"hihat", "soft_square 0.1; @decay 0.05 ease-out; @noise 1; @volume 0.35"},
             {"openhat", "soft_square 0.1; @decay 0.3 ease-out; @noise 1; @volume 0.3"},
         }},
        {"std:drums-soft",
         "Soft Drum Sounds",
         "drums",
         "A gentler percussion kit with the names of the drums bank plus a _soft suffix: the noise "
         "of the snare, clap, rim and hats is lowpassed by a steeper filter and mixed lower, so "
         "the hiss does not dominate a mix. Each noise sound has its own noise seed, so no two of "
         "them play the same buffer.",
         {
             {"kick_soft", "sine 1; decay 0.25 ease-out; slide 5 0.04; volume 0.9"},
             {"tom_soft", "sine 1; decay 0.35 ease-out; slide 12 0.15; volume 0.7"},
             {"snare_soft",
              "soft_square 0.5; decay 0.18 ease-out; noise 0.5; noise-filter 4500 3; noise-seed "
              "101; volume 0.6"},
             {"clap_soft",
              "soft_square 0.2; decay 0.14 ease-out; noise 0.55; noise-filter 4000 3; noise-seed "
              "102; volume 0.5"},
             {"rim_soft",
              "soft_square 0.4; decay 0.06 ease-out; noise 0.3; noise-filter 5000 2; noise-seed "
              "103; volume 0.4"},
             {"hihat_soft",
              "soft_square 0.1; decay 0.05 ease-out; noise 0.6; noise-highpass 1500; noise-filter "
              "4500 4; noise-seed 104; volume 0.35"},
             {"openhat_soft",
              "soft_square 0.1; decay 0.3 ease-out; noise 0.6; noise-highpass 1500; noise-filter "
              "4500 4; noise-seed 105; volume 0.3"},
         }},
        {"std:electronic",
         "Electronic Sounds",
         "electronic",
         "Dark synth palette: pulse and grit bass, stabs, a razor lead, ping, sub boom and a riser",
         {
             {"pulse",
              "triangle 0.9; triangle@0.5 0.5; @attack 0.004; @decay 0.08 ease-out; @sustain 0.9; "
              "@volume 0.5"},
             {"grit",
              "saw 0.85; triangle@0.5 0.4; @distortion 1.3; @attack 0.003; @decay 0.05 ease-out; "
              "@sustain 0.9; @volume 0.45"},
             {"stab",
              "soft_square 0.7; saw 0.4; sine@2 0.2; @distortion 1.1; @attack 0.002; @decay 0.12 "
              "ease-out; @volume 0.42"},
             {"razor",
              "saw 0.7; soft_square 0.25; sine@2 0.15; @distortion 0.6; @attack 0.01; @decay 0.3 "
              "ease-out; @sustain 0.8; @vibrato 6 0.06; @volume 0.38"},
             {"ping",
              "sine 0.6; triangle 0.4; sine@2 0.25; @attack 0.001; @decay 0.16 ease-out; @volume "
              "0.3"},
             {"boom",
              "sine@0.5 1; triangle@0.5 0.45; @attack 0.005; @decay 1.4 ease-out; @noise 0.08; "
              "@volume 0.5"},
             {"riser",
              "saw 0.3; @attack 3.2 ease-in; @decay 0.4 ease-out; @noise 0.8; @volume 0.32"},
         }},
        {"std:japanese",
         "Japanese Sounds",
         "japanese",
         "Koto, shamisen, shakuhachi, wind bell and taiko",
         {
             {"koto",
              "triangle 0.7; sine 0.4; sine@2 0.25; sine@4 0.08; @attack 0.002; @decay 1.1 "
              "ease-out; @volume 0.42"},
             {"shamisen",
              "saw 0.5; soft_square 0.2; sine@2 0.2; @distortion 0.4; @attack 0.001; @decay 0.28 "
              "ease-out; @volume 0.4"},
             {"shaku",
              "sine 1; sine@2 0.12; @attack 0.09; @decay 0.5 ease-out; @sustain 0.85; @noise 0.18; "
              "@vibrato 4.5 0.18; @volume 0.42"},
             {"furin",
              "sine 1; sine@2.67 0.35; sine@4.2 0.18; @attack 0.001; @decay 3 ease-out; @volume "
              "0.3"},
             {"taiko",
              "sine@0.2 1; @attack 0.001; @decay 0.3 ease-out; @noise 0.1; @slide 10 0.09; @volume "
              "0.85"},
         }},
    };
    return table;
}

// The layout every bank text follows, built from the table.
std::string expected_text(const BankRow& bank) {
    // The title is wrapped in std::string because two plain character pointers cannot be joined
    // with "+". The author line is the same for all banks, so it is not part of the row.
    std::string out = "# Meta\n\n@title " + std::string(bank.title) +
                      "\n@author Velorin\n\n## Description\n\n" + bank.description +
                      "\n\n## Tags\n\n" + bank.tag + "\n\n# Sounds\n\n";
    for (std::size_t i = 0; i < bank.sounds.size(); ++i) {
        // The blank line goes between sounds, not before the first or after the last, so the text
        // ends with a single newline.
        if (i > 0) out += "\n";
        out += "## " + std::string(bank.sounds[i].name) + "\n";
        std::string lines = bank.sounds[i].lines;
        std::size_t start = 0;
        // Writes one line for each piece between separators. For "soft_square 1; @decay 0.12
        // ease-out; @volume 0.3" the first separator is at 13, so 13 characters are copied and the
        // next piece starts at 15. The second is at 35, and the rest from 37 on becomes the third
        // line.
        while (true) {
            const auto end = lines.find("; ", start);
            // When no separator is left, npos as the length makes substr copy everything to the
            // end.
            out += lines.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                   "\n";
            // The test comes after the append, so the last piece, which has no separator behind
            // it, is still written.
            if (end == std::string::npos) break;
            // Steps over both characters of the separator; skipping only one would leave a space
            // at the start of the next line.
            start = end + 2;
        }
    }
    return out;
}

TEST(Banks, TextsMatchTheirLayoutByteForByte) {
    for (const BankRow& bank : bank_table()) {
        const auto text = std_source(bank.name);
        ASSERT_TRUE(text.has_value()) << bank.name;
        // Compares every byte, so a changed number, a different "@" style or an extra newline in a
        // bank fails here even if the bank would still parse to the same sounds.
        EXPECT_EQ(std::string(*text), expected_text(bank)) << bank.name;
    }
    // This text only imports five other banks. The soft drums are not among them, so a track has
    // to import that bank by its own name.
    EXPECT_EQ(
        std_source("std:instruments"),
        "@import std:orchestral\n@import std:chiptune\n@import std:drums\n@import std:electronic\n"
        "@import std:japanese\n");
}

TEST(Banks, OnlyExactNamesAreKnown) {
    // Near misses: the bare prefix, a capital letter, a trailing space, no prefix, one character
    // too many and one too few. The lookup must not trim, fold case or match by prefix.
    for (const char* name :
         {"std:", "std:Drums", "std:drums ", "drums", "std:drums-soft2", "std:instrument"}) {
        EXPECT_FALSE(std_source(name).has_value()) << name;
    }
    // Seven is the six banks of the table plus std:instruments. A new bank needs a row in the
    // table and a new count here.
    EXPECT_EQ(std_source_names().size(), 7u);
    // Checks the other direction: a name that is listed must also have a text.
    for (auto name : std_source_names()) EXPECT_TRUE(std_source(name).has_value()) << name;
}

TEST(Banks, EveryBankParsesIntoItsSoundsInOrder) {
    for (const BankRow& bank : bank_table()) {
        auto document = parse_track(*std_source(bank.name));
        ASSERT_TRUE(document.has_value()) << bank.name << ": " << document.error().display();
        EXPECT_EQ(document->meta.title, bank.title);
        // Compares the whole list, so an extra tag fails as well as a wrong one.
        ASSERT_EQ(document->meta.tags, std::vector<std::string>{bank.tag});
        // A successful parse is not enough; the parser must also have set nothing aside as
        // unknown.
        EXPECT_TRUE(document->unknown.empty()) << bank.name;
        const auto& entries = document->sections.sounds.entries;
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(entries.size(), bank.sounds.size()) << bank.name;
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].name, bank.sounds[i].name);
    }
}

TEST(Banks, SoftDrumsKeepTheToneAndTameTheNoise) {
    auto drums = parse_track(*std_source("std:drums"));
    auto soft = parse_track(*std_source("std:drums-soft"));
    // Both documents must stay alive until the end of the test, as the sounds below are reached
    // through pointers obtained from them.
    ASSERT_TRUE(drums && soft);
    const Sound* kick = drums->sections.sounds.get("kick");
    const Sound* kick_soft = soft->sections.sounds.get("kick_soft");
    ASSERT_TRUE(kick && kick_soft);
    // The two kicks are written in different styles, "@decay 0.25 ease-out" and "decay 0.25
    // ease-out", so equality also shows that both spellings parse alike. The names differ, which
    // means that a Sound's comparison does not take in the name of its entry.
    EXPECT_EQ(*kick, *kick_soft);
    // Takes the expected amount from the first number of "slide 5 0.04".
    EXPECT_EQ(kick->slide.amount, 5.0f);
    EXPECT_EQ(kick->decay.curve, kEaseOut);

    // The order is part of the check, since the index is used to work out the expected seed. Kick
    // and tom are left out because their rows have no noise setting.
    const char* noisy[] = {"snare", "clap", "rim", "hihat", "openhat"};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Sound* loud = drums->sections.sounds.get(noisy[i]);
        const Sound* gentle = soft->sections.sounds.get(std::string(noisy[i]) + "_soft");
        ASSERT_TRUE(loud && gentle) << noisy[i];
        // For the snare this compares 0.5 with 0.9, and for the hi-hat 0.6 with 1.
        EXPECT_LT(gentle->noise, loud->noise) << noisy[i];
        EXPECT_GT(gentle->noise_filter.cutoff, 0.0f) << noisy[i];
        // Seeds run from 101 for the snare to 105 for the open hat. An empty optional never equals
        // a number, so a missing seed fails here too.
        EXPECT_EQ(gentle->noise_seed, 101 + i) << noisy[i];
        // The harmonics must be identical, so the softer sound comes from the noise settings and
        // not from a changed tone.
        EXPECT_EQ(gentle->harmonics, loud->harmonics) << noisy[i];
        // A seed that is not written stays empty instead of becoming a default number.
        EXPECT_FALSE(loud->noise_seed.has_value()) << noisy[i];
    }
}

TEST(Banks, SettingsNotWrittenKeepTheirDefaults) {
    auto chiptune = parse_track(*std_source("std:chiptune"));
    ASSERT_TRUE(chiptune);
    // This sound suits the check because its row sets just two harmonics and a volume, leaving
    // attack and sustain untouched.
    const Sound* bass = chiptune->sections.sounds.get("tri_bass");
    ASSERT_TRUE(bass);
    // Stops the test before index 1 is read if a harmonic is missing.
    ASSERT_EQ(bass->harmonics.size(), 2u);
    EXPECT_EQ(bass->harmonics[1].waveform, "triangle");
    EXPECT_EQ(bass->harmonics[1].ratio, 0.5f);
    // Without an attack line the duration is 0, and without a sustain line the level is 1. The
    // volume of 0.5 below is written in the row, so it shows that the settings which are present
    // do get read.
    EXPECT_EQ(bass->attack.duration, 0.0f);
    EXPECT_EQ(bass->sustain, 1.0f);
    EXPECT_EQ(bass->volume, 0.5f);
}

}  // namespace
}  // namespace velorin
