// Writing a document the reader accepted and reading it again gives the same
// model, with every number exact as a 32-bit float.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "song/track/format/banks.hpp"
#include "song/track/format/track_sections.hpp"

namespace velorin {
namespace {

// Parses, writes, parses again: the two models are equal and writing the
// second gives the same text (the writer's output is its own fixpoint).
void expect_round_trip(std::string_view text, const std::string& label) {
    // Callers loop over many documents, so the trace ties a failure in here to the document it
    // came from.
    SCOPED_TRACE(label);
    const auto first = parse_track(text);
    // A failed ASSERT returns from this helper alone, so a caller's loop still goes on to its next
    // document. The dereference below needs the check.
    ASSERT_TRUE(first) << first.error().display();
    const std::string written = first->serialize();
    const auto second = parse_track(written);
    ASSERT_TRUE(second) << second.error().display() << "\n--- written ---\n" << written;
    // The models are compared as a single bool, and the written text stands in for a dump of both,
    // which shows where the writer went wrong.
    EXPECT_TRUE(first->sections == second->sections) << "--- written ---\n" << written;
    // The document layout puts a blank line after the preamble, which the
    // reader then keeps as a preamble line.
    auto preamble = second->preamble;
    // Trailing blank lines are dropped only while the second preamble is longer than the first.
    // With one line first and that line plus a blank one second, 2 > 1 drops the blank and 1 > 1
    // stops. Blank lines that the first document had itself still have to come back.
    while (!preamble.empty() && preamble.back().empty() &&
           preamble.size() > first->preamble.size()) {
        preamble.pop_back();
    }
    EXPECT_EQ(first->preamble, preamble);
    EXPECT_EQ(first->meta, second->meta);
    EXPECT_EQ(second->serialize(), written);
}

// Every directive the reader knows, most of them away from their defaults.
constexpr const char* kEveryDirective = R"(@import std:drums as Kit
# Meta
title Everything
author Tester

## Description
One of each.

# Songs

## intro
@tempo 90 120
@signature 3 8
@seed 12
@param energy 0.25
@param dark
@length 64
@layer lead
@layer pads
@marker 16 chorus
@marker 8 verse
@jump main 4 tempo 140 via fill sound pluck if energy >= 0.5
@jump-at chorus main tempo *1.5
@jump-at 32 outro if plays == 2

## main
@tempo 0 90 linear, 16 120 ease-in, 32 100
@layer lead

## outro
@tempo param energy 2

## solo
tempo 100

# Layers

## lead
@volume 0.8 @pan -0.2 @effect lowpass 800
@mute
@solo true @loop 16 skip 4
@tuning just @scale minor @root 261.63
@effect highpass 120
@effect lowpass param energy 8000 400
@effect highpass param dark 50 900
@effect echo 0.25 0.4 0.3
@effect tremolo 4 0.5
@effect bitcrusher 8
@effect compressor 0.5 4
@effect compressor 0.5 4 0.01 0.2
@effect eq 3 -2
@effect eq 3 -2 0.5 5000
@effect delay_sync 0.75 0.3 0.2
@effect delay_sync -1 0.3 0.2
@effect reverb 0.6 0.5 0.3
@effect reverb 0.6 0.5 0.3 0.02
@effect reverb hall
swing 0.3 0.25
humanize 0.02 0.1 seed 9
piano 0 0 1
piano 0.5 7 0.25 "la" glide -2 ease-out volume 0.7 vol-ramp 0.2 ease-in clip 0.1 0.9 arpeggio 0 4 7 rate 12 chord 3 7 repeat 2
piano 1 2 0.5 clip 0.3
piano 1.25 2 0.5 volume 0.4 pan -0.35
sine 1.5 0.1 2
  pitch 0 0, 0.25 1 linear, 0.75 -1 ease-out, 1 0
  volume 0 0 ease-in, 0.5 1, 1 0.3 linear
sine 2 0 1
  pitch 0.1 2, 0.6 3
saw 3 -12 0.333 glide 1.5 linear vol-ramp 0 linear
motif hook 4 pluck transpose 5 tuning just snap minor
  note 0 pitch 2 start 0.5 duration 0.25 glide 1 volume 0.5
  note 1 skip
  note 2 text "hey"
  note 3 pitch-curve 0 0, 1 2 linear
  trim 1 3
subtrack pads 8 transpose -12 tuning just snap minor
  note 0 volume 0.25
motif hook 12 lead

## pads
@volume param energy 0.5 @pan param energy -1 1 @cutoff param dark 200 6000
pad 0 0 4 chord 4 7
pad 4 -2 4

# Sounds

## pluck
triangle 1
sine@2 0.3
sub 0.5
fifth 0.25
octave 0.125
square@3 0.2
tri 0.1
sub@2 0.05
hard_square 0.3 duty 0.25
wave tooth 0.4
wave@2 tooth 0.2
@attack 0.005 linear
@decay 0.7 ease-out
@release 0.2
@sustain 0.6
@noise 0.1
@vibrato 5 0.2 square
@tremolo 3 0.1
@slide 2 0.05
@filter 1200 800 0.3 ease-in
@filter-order 3
@noise-filter 3000 2
@noise-highpass 100
@noise-seed 42
@duty_sweep 0.1
@distortion 1.5
@detune 0.02
@vol-jitter 0.05
@steps 16
@arpeggio 0 3 7 rate 10
@volume 0.4

## bare
sine 1
voice alto formant-shift 1.2 tilt -0.5 breathiness 0.3 vibrato 0.1 blend tenor 0.25 ensemble 3
steps 4
noise 0.2
decay 0.3
slide 1 0.1
detune 0.01
volume 0.9
attack 0.01
sustain 0.7
release 0.5 linear
vibrato 6 0.1
tremolo 2 0.2 tri
arpeggio 0 12 rate 4
distortion 2
vol-jitter 0.1
noise-seed 7
duty_sweep 0.2
filter 900
filter-order 2
noise-filter 500
noise-highpass 40

## sampled
@sample "hit.wav"
@sample kicksample @ -12..0
@sample "high.wav" @1..24
@sample "right.wav" @25..30 channel 2
@volume 0.8

## graphic
graph sin(t)
  * 0.5
  + 1
graph-pitch 220

## singer
@voice soprano

# Samples

## kicksample
@file "kick.wav"
@trim 0.1..0.5
@stretch 1.5
@reverse
@gain 0.8
@fade 0.01 0.02
@loop 0.2..0.4

## openend
file "pad.wav"
trim 0.5..

# Tunings

## just
1
9/8
5/4
4/3
3/2
5/3
15/8

## wide
period 3
1 1.2 1.5

## nineteen
equal 19

## halves
2
3

# Scales

## minor
0 2 3 5 7 8 10

# Waves

## tooth
0 0 linear
0.5 1 ease-in
1 -1

# Subtitles

## words
0 Hello
4.5 the second line
8

# Motifs

## hook
0 0 0.5
0.5 2 0.5 volume 0.8
1 4 1 glide 2
  volume 0 1, 1 0.5 ease-out
1.5 7 0.25 "ah" repeat 2
2 5 0.5
  pitch 0 0, 0.5 1, 1 0

## fill
0 0 0.25
0.25 2 0.25

# Snapshots

## calm
energy 0.1
dark 0.9

# Reverb

## hall
room_size 0.9
decay 0.8
mix 0.5
predelay 0.03

## clamped
room_size 2
predelay -1

# Notes

Kept as an unknown section.

## sub block
with a line
)";

TEST(WriterRoundTrip, DocumentWithEveryDirective) {
    expect_round_trip(kEveryDirective, "every directive");
}

TEST(WriterRoundTrip, BuiltInBanks) {
    // The names come from the bank list itself, so a bank added there is covered without a change
    // here. A listed name that has no text ends the test at once.
    for (const auto name : std_source_names()) {
        const auto text = std_source(name);
        ASSERT_TRUE(text) << name;
        expect_round_trip(*text, std::string(name));
    }
}

// Track files kept in the tree: test fixtures, the bundled songs, and the
// seeds of the fuzz targets that read track text (any file name).
TEST(WriterRoundTrip, TrackFilesInTheTree) {
    // any_file lifts the .track filter: the two test and asset roots may hold other kinds of file,
    // while a fuzz seed can have any name.
    const struct {
        const char* root;
        bool any_file;
    } roots[] = {{"tests/fixtures", false},
                 {"assets", false},
                 {"fuzz/song/corpus/track_reader", true},
                 {"fuzz/song/corpus/program_load", true}};
    std::size_t read = 0;
    for (const auto& [root, any_file] : roots) {
        const std::filesystem::path dir = std::filesystem::path(VELORIN_SOURCE_DIR) / root;
        // With an error code the iterator does not throw: a root that does not exist sets ec, the
        // loop runs zero times and the next root is tried. An error while stepping ends the walk
        // of that root in the same way.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto& path = it->path();
            // The iterator steps into folders by itself, so folder entries are passed over here
            // along with files of other types.
            if (!it->is_regular_file() || (!any_file && path.extension() != ".track")) continue;
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // Only what the reader accepts: some files hold broken documents on purpose.
            if (!parse_track(text.str())) continue;
            expect_round_trip(text.str(), path.string());
            // Counts accepted documents over all the roots together. Rejected files do not count,
            // so a tree in which nothing parses is reported as skipped and not as passed.
            ++read;
        }
    }
    if (read == 0) GTEST_SKIP() << "no track files in the tree yet";
}

// Random numbers of every magnitude in the fields the reader takes as plain numbers.
TEST(WriterRoundTrip, RandomNumbersStayExact) {
    // The fixed seed gives the same number sequence on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(1234);
    const auto any_float = [&] {
        while (true) {
            // 32 random bits are taken as a float, so the exponents are spread evenly: tiny
            // subnormals and values near the float limit turn up as readily as those around 1. One
            // pattern in 256 has all exponent bits set, which means infinity or NaN, and is drawn
            // again.
            const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(v)) return v;
        }
    };
    for (int round = 0; round < 200; ++round) {
        TrackSections sections;
        Layer layer;
        layer.name = "l";
        // fmod of a non-negative value stays at or above 0 and below max_layer_volume, which keeps
        // the random volume inside the layer's range without clamping many draws to the same
        // number.
        layer.volume = std::fmod(std::fabs(any_float()), max_layer_volume);
        layer.root = any_float();
        // Braced values are evaluated left to right, so each draw lands in a fixed field. The
        // first value is made non-negative, the other two keep their sign.
        layer.effects.push_back(EchoEffect{std::fabs(any_float()), any_float(), any_float()});
        for (int i = 0; i < 8; ++i) {
            Note note;
            note.sound = "sine";
            // Start and length are made non-negative, while pitch, volume and the chord's steps
            // may have either sign.
            note.start = std::fabs(any_float());
            note.pitch = any_float();
            note.length = std::fabs(any_float());
            note.volume = any_float();
            note.chord = {any_float(), any_float()};
            layer.notes.push_back(note);
        }
        // The random starts come in no order, but the model has to match what is read back, which
        // has the notes by start. The stable sort leaves notes with equal starts in the order they
        // were added.
        std::stable_sort(layer.notes.begin(), layer.notes.end(),
                         [](const Note& a, const Note& b) { return a.start < b.start; });
        sections.layers.entries.push_back({"l", layer, std::nullopt});
        Sound sound;
        sound.harmonics.push_back({"sine", any_float(), any_float(), 0});
        sound.attack = {std::fabs(any_float()), kLinear};
        sound.sustain = any_float();
        sound.filter = {std::fabs(any_float()), any_float(), {std::fabs(any_float()), kEaseIn}};
        sections.sounds.entries.push_back({"s", sound, std::nullopt});
        TrackDocument document;
        // The document gets a copy, so sections stays as the expected value for the comparison
        // below.
        document.sections = sections;
        const std::string text = document.serialize();
        const auto back = parse_track(text);
        ASSERT_TRUE(back) << back.error().display() << "\n" << text;
        // There is no tolerance: a number printed with too few digits to give back the same float
        // fails here. The ASSERT stops at the first bad round and shows its text.
        ASSERT_TRUE(back->sections == sections) << text;
    }
}

// Pitch curves come back with every segment exact, whatever fractions and
// duration they were written with.
TEST(WriterRoundTrip, RandomPitchCurvesStayExact) {
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        // Two to six points, their positions kept as whole hundredths from 0 to 100. Repeats are
        // possible, so two points may share one position.
        std::vector<int> xs(2 + random() % 5);
        for (int& x : xs) x = static_cast<int>(random() % 101);
        // Positions are written in rising order, equal ones side by side.
        std::sort(xs.begin(), xs.end());
        // The duration is built from two whole numbers, so 3 and 45 give 3.45 and 3 and 7 give
        // 3.7. It lies between 1.0 and 7.999, never zero.
        std::string text = "# Layers\n## a\nsine 0 0 " + std::to_string(1 + random() % 7) + "." +
                           std::to_string(random() % 1000) + "\n  pitch ";
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i) text += ", ";
            // The hundredths are printed digit by digit to avoid float formatting: 7 gives 0.07
            // and 100 gives 1.00. The value's whole part runs from -3 to 3 with one decimal. The
            // cast to int comes before the subtraction because random() is unsigned, and 0 - 3
            // would wrap to a huge number.
            text += std::to_string(xs[i] / 100) + "." + std::to_string(xs[i] % 100 / 10) +
                    std::to_string(xs[i] % 10) + " " +
                    std::to_string(static_cast<int>(random() % 7) - 3) + "." +
                    std::to_string(random() % 10);
            // About a third of the points name a curve, so segments with and without one are
            // mixed.
            if (random() % 3 == 0) text += " linear";
        }
        text += "\n";
        // The text is its own label, so a failure shows the document that caused it.
        expect_round_trip(text, text);
    }
}

// Curves of tens of thousands of points, as a generated or hostile file may
// hold: the writer's search keeps every segment exact without deep recursion.
TEST(WriterRoundTrip, LongPitchCurvesStayExact) {
    for (const int points : {20'000, 25'000, 60'000}) {
        std::string text = "# Layers\n\n## a\nsine 0 0 4\n  pitch ";
        for (int i = 0; i < points; ++i) {
            if (i) text += ", ";
            // Six decimals keep neighbouring points apart even at 60,000 of them, where the step
            // is about 0.000017. The last position stays below 1, and the values cycle from -3 to
            // 3.
            text += fmt::format("{:.6f} {}", static_cast<double>(i) / points, i % 7 - 3);
            if (i % 5 == 0) text += " linear";
        }
        text += "\n";
        // The label is just the count, as the text is far too long for a trace.
        expect_round_trip(text, fmt::format("{} points", points));
    }
}

}  // namespace
}  // namespace velorin
