#include <gtest/gtest.h>

#include <cmath>

#include "reader_support.hpp"

namespace velorin {
namespace {

using test::entry_document;
using test::parse_error_of;

// Returns a copy because the pointer from get() leads into the local document, which dies on
// return. If the body does not parse, parsed() records a non-fatal failure and yields an empty
// document, so the caller goes on with a default Sound. Tests that index into harmonics or zones
// therefore check the size first.
Sound sound_of(std::string_view body) {
    const TrackDocument document = test::parsed(entry_document("Sounds", body));
    const Sound* sound = document.sections.sounds.get("e");
    return sound ? *sound : Sound{};
}

TEST(ReaderSound, HarmonicHeadsAndAliases) {
    struct Case {
        const char* line;
        Harmonic harmonic;
    };
    // An alias sets name and multiplier together: "fifth 0.5" is a sine at 1.5 with weight 0.5.
    // "sub" alone becomes a triangle at 0.5, but an explicit multiplier turns that off, so "sub@2"
    // keeps the name "sub". "square" maps to soft_square with or without a multiplier. After
    // "wave" the next word is the wave's name, and the multiplier sits on "wave" itself.
    const Case cases[] = {
        {"sine@2 0.25", {"sine", 2.0f, 0.25f, 0.0f}},
        {"octave 0.25", {"sine", 2.0f, 0.25f, 0.0f}},
        {"fifth 0.5", {"sine", 1.5f, 0.5f, 0.0f}},
        {"sub 0.7", {"triangle", 0.5f, 0.7f, 0.0f}},
        {"sub@2 0.7", {"sub", 2.0f, 0.7f, 0.0f}},
        {"square@3 1", {"soft_square", 3.0f, 1.0f, 0.0f}},
        {"square 1 duty 0.25", {"soft_square", 1.0f, 1.0f, 0.25f}},
        {"tri 0.3", {"triangle", 1.0f, 0.3f, 0.0f}},
        {"hard_square 0.1", {"hard_square", 1.0f, 0.1f, 0.0f}},
        {"wave pluckwave 0.6", {"pluckwave", 1.0f, 0.6f, 0.0f}},
        {"wave@0.5 bell 0.2", {"bell", 0.5f, 0.2f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Sound sound = sound_of(c.line);
        // Must be an ASSERT, since the next line indexes the first element. A failure ends the
        // whole test, so the later cases do not run.
        ASSERT_EQ(sound.harmonics.size(), 1u) << c.line;
        EXPECT_EQ(sound.harmonics[0], c.harmonic) << c.line;
    }
}

TEST(ReaderSound, DirectivesWithAndWithoutAt) {
    // Equality alone would also hold if both spellings failed and gave default sounds; the failure
    // recorded inside parsed() rules that out.
    EXPECT_EQ(sound_of("decay 0.25 ease-out"), sound_of("@decay 0.25 ease-out"));
    // Mixes lines with and without "@" and puts a blank line between the harmonics and the
    // directives, so one parse covers both spellings next to each other.
    const Sound sound = sound_of(
        "triangle 1\n"
        "sine@2 0.3\n"
        "\n"
        "@attack 0.01 linear\n"
        "decay 0.3\n"
        "@release 0.5 ease-in\n"
        "@sustain 0.6\n"
        "@volume 0.35\n"
        "@noise 0.2\n"
        "@detune 0.1\n"
        "@vol-jitter 0.05\n"
        "@distortion 1.5\n"
        "@steps 8\n"
        "@vibrato 5 0.3 square\n"
        "tremolo 4 0.2\n"
        "@slide -2 0.05\n"
        "@filter 1200 800 0.3 ease-out\n"
        "@filter-order 3\n"
        "@noise-filter 4500 2\n"
        "@noise-highpass 300\n"
        "noise-seed 101\n"
        "@duty_sweep 0.2\n"
        "@arpeggio 0 4 7 rate 12\n"
        "@voice alto formant-shift 0.2 blend bass 0.3 ensemble 4 tilt -1\n");
    EXPECT_EQ(sound.harmonics.size(), 2u);
    EXPECT_EQ(sound.attack, (Envelope{0.01f, kLinear}));
    // No curve was written for decay, so it gets kEase; attack and release name theirs.
    EXPECT_EQ(sound.decay, (Envelope{0.3f, kEase}));
    EXPECT_EQ(sound.release, (Envelope{0.5f, kEaseIn}));
    EXPECT_FLOAT_EQ(sound.sustain, 0.6f);
    EXPECT_FLOAT_EQ(sound.volume, 0.35f);
    EXPECT_FLOAT_EQ(sound.noise, 0.2f);
    EXPECT_FLOAT_EQ(sound.detune, 0.1f);
    EXPECT_FLOAT_EQ(sound.vol_jitter, 0.05f);
    EXPECT_FLOAT_EQ(sound.distortion, 1.5f);
    EXPECT_EQ(sound.steps, 8u);
    // The shape word goes through the same alias as a harmonic head, so "square" is stored as
    // soft_square. Tremolo has no shape word and keeps an empty name.
    EXPECT_EQ(sound.vibrato, (Modulation{5.0f, 0.3f, "soft_square"}));
    EXPECT_EQ(sound.tremolo, (Modulation{4.0f, 0.2f, ""}));
    EXPECT_EQ(sound.slide, (Slide{-2.0f, 0.05f}));
    EXPECT_EQ(sound.filter, (ToneFilter{1200.0f, 800.0f, Envelope{0.3f, kEaseOut}}));
    EXPECT_EQ(sound.filter_order, 3u);
    EXPECT_EQ(sound.noise_filter, (NoiseFilter{4500.0f, 2}));
    EXPECT_FLOAT_EQ(sound.noise_highpass, 300.0f);
    EXPECT_EQ(sound.noise_seed, 101u);
    EXPECT_FLOAT_EQ(sound.duty_sweep, 0.2f);
    // The numbers before the word "rate" are the offsets and the one after it is the rate: "0 4 7
    // rate 12" gives three offsets and 12.
    EXPECT_EQ(sound.arpeggio, (Arpeggio{{0.0f, 4.0f, 7.0f}, 12.0f}));
    EXPECT_EQ(sound.voice.preset, "alto");
    EXPECT_EQ(sound.voice.blend, (VoiceBlend{"bass", 0.3f}));
    EXPECT_EQ(sound.voice.ensemble, 4u);
    // Numeric voice parameters are collected in the order written. Blend and ensemble stand
    // between formant-shift and tilt on the line but go to their own fields, so just two overrides
    // remain.
    EXPECT_EQ(sound.voice.overrides,
              (std::vector<VoiceOverride>{{VoiceParameter::FormantShift, 0.2f},
                                          {VoiceParameter::Tilt, -1.0f}}));
}

TEST(ReaderSound, Defaults) {
    const Sound sound = sound_of("sine 1");
    // Comparing with a default-constructed Sound plus one harmonic catches a field that the parser
    // sets without being asked. Such a comparison would follow a changed default unnoticed, which
    // is why the checks after it pin some defaults as numbers.
    Sound expected;
    expected.harmonics.push_back({"sine", 1.0f, 1.0f, 0.0f});
    EXPECT_EQ(sound, expected);
    EXPECT_FLOAT_EQ(sound.sustain, 1.0f);
    EXPECT_EQ(sound.filter_order, 1u);
    EXPECT_FLOAT_EQ(sound.graph_pitch, 440.0f);
    // The seed is optional, so "no seed" stays distinct from a seed of 0.
    EXPECT_FALSE(sound.noise_seed.has_value());
}

TEST(ReaderSound, SampleZones) {
    // Quotes mark a file and a bare word marks a name. The range may touch its "@" or stand apart
    // from it. In "0.5..24" the first dot belongs to the number, so the split must happen at the
    // double dot and give a low end of 0.5.
    const Sound sound = sound_of(
        "sample \"kick.wav\"\n"
        "@sample low_piano @ -24..0\n"
        "sample hi @0.5..24\n");
    ASSERT_EQ(sound.zones.size(), 3u);
    EXPECT_TRUE(sound.zones[0].is_file);
    EXPECT_EQ(sound.zones[0].name, "kick.wav");
    // A zone without a range covers everything.
    EXPECT_TRUE(sound.zones[0].covers_all());
    EXPECT_FALSE(sound.zones[1].is_file);
    EXPECT_EQ(sound.zones[1].name, "low_piano");
    EXPECT_FLOAT_EQ(sound.zones[1].low, -24.0f);
    EXPECT_FLOAT_EQ(sound.zones[1].high, 0.0f);
    EXPECT_FLOAT_EQ(sound.zones[2].low, 0.5f);
    EXPECT_TRUE(sound.is_sampler());
    // The space inside the quotes belongs to the name, so splitting the line at blanks before
    // looking at quotes would break this case.
    EXPECT_EQ(sound_of("sample \"my kick.wav\"").zones[0].name, "my kick.wav");
}

TEST(ReaderSound, GraphLines) {
    // Indented lines continue the graph, and each is stored as its own string without the
    // indentation or the leading keyword. The first unindented line ends it. "graph-pitch" begins
    // with the same letters as "graph" but must be matched as a directive of its own.
    const Sound sound = sound_of(
        "graph osc(sine)\n"
        "    * env(0.1)\n"
        "    + noise\n"
        "graph-pitch 220\n"
        "@volume 0.5\n");
    EXPECT_EQ(sound.graph, (std::vector<std::string>{"osc(sine)", "* env(0.1)", "+ noise"}));
    EXPECT_FLOAT_EQ(sound.graph_pitch, 220.0f);
    EXPECT_FLOAT_EQ(sound.volume, 0.5f);
}

TEST(ReaderSound, ErrorsCarryFileLineThenEntryLine) {
    struct Case {
        const char* line;
        // Holds just the part after the two line prefixes, which the loop adds.
        const char* message;
    };
    // Rows in a group differ in how far the parse gets. "x" fails as a number, while "nan" does
    // convert and must be refused by the range check; a plain "less than zero" test would let it
    // through, as comparisons with NaN are false. A missing argument can surface as an invalid
    // empty number, as in "@slide 1". Limits are probed just outside: channel 0 and 65 for 1 to
    // 64, filter order 0 and 5 for 1 to 4. "channel" is taken after a quoted file but is an
    // unexpected token after a bare name.
    const Case cases[] = {
        {"@decay", "decay needs a duration"},
        {"attack", "attack needs a duration"},
        {"release x", "invalid number for duration: 'x'"},
        {"@attack -1", "attack duration must be zero or a positive number of seconds, got '-1'"},
        {"release nan linear",
         "release duration must be zero or a positive number of seconds, got 'nan'"},
        {"@decay 0.2 wobble",
         "unknown curve 'wobble' (expected linear, ease-in, ease-out or ease)"},
        {"sine", "missing weight for 'sine'"},
        {"sine@2", "missing weight for 'sine@2'"},
        {"sine@x 1", "invalid number for multiplier: 'x'"},
        {"sine 1 duty 2", "duty must be within 0..1"},
        {"sine 1 duty", "duty must be within 0..1"},
        {"sine 1 pulse 0.5", "unexpected harmonic token 'pulse' (only 'duty <width>')"},
        {"wave bell", "wave needs <name> <weight>"},
        {"wave bell x", "invalid number for wave weight: 'x'"},
        {"@voice", "voice needs a preset name"},
        {"voice alto blend", "voice 'blend' needs a preset name"},
        {"voice alto ensemble", "voice 'ensemble' needs a singer count"},
        {"voice alto ensemble many", "invalid ensemble count 'many'"},
        {"voice alto growl 1", "unknown voice parameter 'growl'"},
        {"@steps", "steps needs a value"},
        {"@steps 2.5", "invalid steps count '2.5'"},
        {"@noise lots", "invalid number for noise: 'lots'"},
        {"@slide 1", "invalid number for slide time: ''"},
        {"@sample",
         "sample needs a quoted file or a # Samples name: sample \"kick.wav\" or sample kick"},
        {"@sample \"open.wav",
         "sample needs a quoted file or a # Samples name: sample \"kick.wav\" or sample kick"},
        {"@sample kick @", "sample range needs '<low>..<high>' after '@'"},
        {"@sample kick @ 3", "sample range must be '<low>..<high>'"},
        {"@sample kick @a..3", "invalid number for sample range low: 'a'"},
        {"@sample kick @1..b", "invalid number for sample range high: 'b'"},
        {"@sample kick fast", "unexpected sample token 'fast'"},
        {"@sample \"k.wav\" channel", "sample channel needs a number from 1 to 64"},
        {"@sample \"k.wav\" channel 0", "sample channel needs a number from 1 to 64"},
        {"@sample \"k.wav\" channel 65", "sample channel needs a number from 1 to 64"},
        {"@sample kick channel 2", "unexpected sample token 'channel'"},
        {"@sample \"k.wav\" loop",
         "'loop' moved off the @sample line: give the recording a '# Samples' block "
         "with '@loop <start>..<end>' and reference it by name"},
        {"@sample loop",
         "'loop' moved off the @sample line: give the recording a '# Samples' block "
         "with '@loop <start>..<end>' and reference it by name"},
        {"@filter", "invalid number for filter cutoff: ''"},
        {"@filter 100 x", "invalid number for filter env: 'x'"},
        {"@vibrato 5", "vibrato needs <rate> <depth>"},
        {"tremolo", "tremolo needs <rate> <depth>"},
        {"@arpeggio rate 3", "arpeggio needs offsets"},
        {"@arpeggio 0 4", "arpeggio needs 'rate <steps per second>'"},
        {"@arpeggio 0 4 rate", "arpeggio rate needs a value"},
        {"@arpeggio 0 x rate 3", "invalid number for arpeggio offset: 'x'"},
        {"@noise-seed", "noise-seed needs a number"},
        {"@noise-seed -3", "invalid noise seed '-3'"},
        {"@filter-order", "filter-order needs an order of 1 to 4"},
        {"@filter-order 5", "invalid filter-order order '5' (expected 1 to 4)"},
        {"@filter-order 0", "invalid filter-order order '0' (expected 1 to 4)"},
        {"@noise-filter 3000 9", "invalid noise-filter order '9' (expected 1 to 4)"},
        {"@shimmer 1", "unknown sound directive 'shimmer'"},
        {"@", "unknown sound directive ''"},
        {"graph", "graph needs a music-lang expression"},
        {"graph-pitch 0", "graph-pitch must be a positive frequency in Hz"},
        {"graph-pitch x", "invalid number for graph-pitch: 'x'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_error_of(entry_document("Sounds", c.line)),
                  std::string("line 3: line 1: ") + c.message)
            << c.line;
    }
}

TEST(ReaderSound, LineNumbersCountFromTheEntry) {
    const std::string text =
        "# Sounds\n"
        "\n"
        "## lead\n"
        "sine 1\n"
        "## pad\n"
        "\n"
        "triangle 1\n"
        "\n"
        "@attack\n";
    // The pad entry's first kept line is file line 7; the bad line is its line 3.
    EXPECT_EQ(parse_error_of(text), "line 9: line 3: attack needs a duration");
    // The second graph line is not indented, so it starts a new graph instead of continuing the
    // first. The error points at that second line.
    EXPECT_EQ(parse_error_of("# Sounds\n## s\ngraph a\ngraph b\n"),
              "line 4: line 2: a sound holds one graph");
}

}  // namespace
}  // namespace velorin
