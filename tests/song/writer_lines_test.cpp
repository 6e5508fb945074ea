// The text the track writer produces for single entries.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "song/track/format/track_sections.hpp"
#include "song/track/serialize/number.hpp"
#include "song/track/serialize/writer.hpp"

namespace velorin {
namespace {

// The type of the entry selects the codec, so one helper serves layers, sounds, tunings, scales
// and samples. The result is the entry's text without its "##" heading.
template <class T>
std::string body(const T& entry) {
    std::string out;
    SectionCodec<T>::serialize(out, entry);
    return out;
}

TEST(WriterNumbers, ShortestFormWithoutExponent) {
    // Negative zero loses its sign and NaN is written as 0, while infinities keep a name. The
    // literal 16777217 is already rounded to 16777216 when compiled, because floats above 2^24 are
    // 2 apart. Large values show their shortest digits padded with zeros, not the exact binary
    // value.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},
        {-3.0f, "-3"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {-0.2f, "-0.2"},
        {0.3f, "0.3"},
        {1.0e-7f, "0.0000001"},
        {123456.79f, "123456.79"},
        {3.0e9f, "3000000000"},
        {16777217.0f, "16777216"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        // Beyond the 64-bit range whole values keep their own digits.
        {1.0e20f, "100000000000000000000"},
        {-3.4028235e38f, "-340282350000000000000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_float(c.value), c.text) << c.text;
}

TEST(WriterNumbers, EveryFiniteFloatReadsBackExactly) {
    // A spread of bit patterns: denormals, tiny, huge, and everything between.
    for (std::uint64_t bits = 1; bits < 0xFF800000u; bits += 104729) {
        const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // The loop stops below the bit pattern of negative infinity, so it covers both signs. On
        // the way it crosses the patterns of positive infinity and the NaNs, which are skipped
        // here.
        if (!std::isfinite(value)) continue;
        const std::string text = trim_float(value);
        // Needed as a separate check, because from_chars with its default format would accept an
        // exponent too.
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        float back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc{}) << text;
        // Compares exactly, not within a tolerance: the text must hold enough digits to give back
        // the same float.
        ASSERT_EQ(back, value) << text;
    }
}

TEST(WriterLayer, DirectivesShareOneLineInTheirOrder) {
    Layer layer;
    layer.volume = 0.8f;
    layer.pan = -0.2f;
    layer.effects.push_back(LowpassEffect{800.0f});
    EXPECT_EQ(body(layer), "@volume 0.8 @pan -0.2 @effect lowpass 800\n");

    // Fields are set in a different order from the one expected in the text: pan before cutoff and
    // root before tuning, yet they come out the other way round. Swing and humanize get lines of
    // their own. The binding's 1.0, the swing's 0.5 and the humanize's 0.0 do not appear in the
    // output.
    Layer bound;
    bound.volume = VolumeBinding{"energy", 1.0f};
    bound.pan = PanBinding{"side", -1.0f, 1.0f};
    bound.cutoff = CutoffBinding{"bright", 200.0f, 8000.0f};
    bound.mute = true;
    bound.loop = LayerLoop{8.0f, 2.0f};
    bound.root = 220.0f;
    bound.tuning = "just";
    bound.effects.push_back(EqEffect{3.0f, -2.0f, 300.0f, 3000.0f});
    bound.effects.push_back(ReverbPresetEffect{"hall"});
    bound.swing = Swing{0.25f, 0.5f};
    bound.humanize = Humanize{0.02f, 0.0f, 7};
    EXPECT_EQ(body(bound),
              "@volume param energy @cutoff param bright 200 8000 @pan param side -1 1 @mute true "
              "@loop 8 skip 2 "
              "@tuning just @root 220 @effect eq 3 -2 300 3000 @effect reverb hall\n"
              "swing 0.25\n"
              "humanize 0.02 seed 7\n");
    // An untouched layer yields no text at all, not even a line break.
    EXPECT_EQ(body(Layer{}), "");
}

// Sets just the four values that open a note line, in the order sound, start, pitch, length. What
// a test adds on top shows up as an option after them.
Note piano(float start, float pitch, float length) {
    Note n;
    n.sound = "piano";
    n.start = start;
    n.pitch = pitch;
    n.length = length;
    return n;
}

TEST(WriterLayer, NotesWithTheirOptionsAndCurves) {
    Layer layer;
    layer.notes.push_back(piano(4, 7, 1));
    Note glide = piano(5, 7, 1);
    // A curve built by ramp_curve is written in the short form "glide 2 ease-out" on the note's
    // line, and one from volume_ramp as "vol-ramp". Curves of other shapes, like those of the note
    // at 7, get indented lines below it.
    glide.set_pitch_curve(ramp_curve(2.0f, kEaseOut));
    layer.notes.push_back(glide);
    Note full = piano(6, -3, 0.5f);
    full.text = "la la";
    full.volume = 0.5f;
    full.volume_curve = volume_ramp(0.25f, kLinear);
    full.clip = NoteClip{0.5f, 1.5f};
    full.arpeggio = Arpeggio{{0, 4, 7}, 8};
    full.chord = {4, 7};
    full.repeat = 3;
    layer.notes.push_back(full);
    Note curved = piano(7, 0, 2);
    // The curve name is left out where it is kEase, so the last point becomes "1 0" while the
    // first keeps "ease-in". In the volume curve below, each point uses kEase and no name is
    // written.
    const std::vector<WavePoint> bend = {{0, 0, kEaseIn}, {0.5f, 2, kLinear}, {1, 0, kEase}};
    curved.set_pitch_curve(bend);
    curved.volume_curve = {{0, 1, kEase}, {0.5f, 0.5f, kEase}, {1, 1, kEase}};
    layer.notes.push_back(curved);
    // Written in start order whatever the order in memory.
    layer.notes.insert(layer.notes.begin(), piano(8, 0, 1));
    EXPECT_EQ(body(layer),
              "piano 4 7 1\n"
              "piano 5 7 1 glide 2 ease-out\n"
              "piano 6 -3 0.5 \"la la\" volume 0.5 vol-ramp 0.25 linear clip 0.5 1.5 arpeggio 0 4 "
              "7 rate 8 "
              "chord 4 7 repeat 3\n"
              "piano 7 0 2\n"
              "  pitch 0 0 ease-in, 0.5 2 linear, 1 0\n"
              "  volume 0 1, 0.5 0.5, 1 1\n"
              "piano 8 0 1\n");
}

TEST(WriterLayer, PlacementsWithOverridesAndTrim) {
    // On the motif line the start comes before the sound: "hook 16 lead". Overrides and trim
    // follow as indented lines that belong to the placement above them.
    Layer layer;
    MotifInstance motif;
    motif.motif = "hook";
    motif.sound = "lead";
    motif.start = 16;
    motif.transpose = -2;
    motif.snap = "minor";
    NoteOverride change;
    // The index is written unchanged, so 2 becomes "note 2". The skip flag appears as a bare word
    // without a value.
    change.index = 2;
    change.pitch = 5;
    change.volume = 0.5f;
    change.skip = true;
    change.text = "oh";
    change.pitch_curve = std::vector<WavePoint>{{0, 0, kEase}, {1, 1, kLinear}};
    motif.overrides.push_back(change);
    motif.trim = PlacementTrim{1, 3};
    layer.motifs.push_back(motif);
    SubtrackInstance sub;
    sub.layer = "drums";
    sub.start = 0;
    sub.tuning = "just";
    layer.subtracks.push_back(sub);
    EXPECT_EQ(body(layer),
              "motif hook 16 lead transpose -2 snap minor\n"
              "  note 2 pitch 5 volume 0.5 skip text \"oh\" pitch-curve 0 0, 1 1 linear\n"
              "  trim 1 3\n"
              "subtrack drums 0 tuning just\n");
}

TEST(WriterSound, DefaultsStayUnwritten) {
    Sound plain;
    // Multiplier 1 and duty 0 are left out, which leaves the name and the weight.
    plain.harmonics.push_back({"sine", 1, 1, 0});
    EXPECT_EQ(body(plain), "sine 1\n");

    Sound sound;
    sound.harmonics.push_back({"sine", 2, 0.25f, 0});
    sound.harmonics.push_back(
        {"sub", 1, 0.5f, 0});  // "sub" alone would mean a triangle an octave down
    sound.harmonics.push_back({"hard_square", 1, 0.3f, 0.25f});
    sound.harmonics.push_back({"volume", 1.5f, 0.1f, 0});  // a drawn wave named like a directive
    // Ease is the curve the reader assumes when none is written, so decay comes out without one,
    // while the linear release below must name its curve.
    sound.decay = {0.3f, kEase};
    sound.release = {0.1f, kLinear};
    sound.sustain = 0.8f;
    sound.vibrato = {5, 0.2f, ""};
    // The middle value is written although it is 0, because the envelope after it is found by
    // position: "1200 0 0.5 ease-in".
    sound.filter = {1200, 0, {0.5f, kEaseIn}};
    sound.noise_filter = {4000, 2};
    // A seed that is set to 0 is still written, unlike an unset one, so the two can be told apart
    // after reading back.
    sound.noise_seed = 0;
    sound.volume = 0.5f;
    EXPECT_EQ(body(sound),
              "sine@2 0.25\n"
              "sub@1 0.5\n"
              "hard_square 0.3 duty 0.25\n"
              "wave@1.5 volume 0.1\n"
              "@decay 0.3\n"
              "@release 0.1 linear\n"
              "@sustain 0.8\n"
              "@vibrato 5 0.2\n"
              "@filter 1200 0 0.5 ease-in\n"
              "@noise-filter 4000 2\n"
              "@noise-seed 0\n"
              "@volume 0.5\n");
}

TEST(WriterTuning, EqualTemperamentIsNamed) {
    // A default tuning is written as 12 equal steps by name, not as a list of its ratios.
    EXPECT_EQ(body(Tuning{}), "equal 12\n");
    EXPECT_EQ(body(Tuning::equal(19)), "equal 19\n");
    Tuning just;
    just.steps = {1, 1.125f, 1.25f};
    EXPECT_EQ(body(just), "1 1.125 1.25\n");
    // The period gets a line, ahead of the steps, once it is changed; the same tuning was written
    // without one just before.
    just.period = 3;
    EXPECT_EQ(body(just), "period 3\n1 1.125 1.25\n");
    Scale scale;
    scale.slots = {0, 4, 7};
    EXPECT_EQ(body(scale), "0 4 7\n");
}

TEST(WriterSample, EveryField) {
    Sample sample;
    sample.file = "pad.wav";
    EXPECT_EQ(body(sample), "@file \"pad.wav\"\n");
    // Without an end the range stays open and is written "0.5..", keeping its dots.
    sample.trim = SampleTrim{0.5f, std::nullopt};
    sample.stretch = 2;
    sample.reverse = true;
    sample.gain = 0.5f;
    // Setting just the fade-out still writes two numbers, "0 0.1". With a single number the value
    // could not be told from a fade-in.
    sample.fade_out = 0.1f;
    sample.loop = SampleLoop{1, 2};
    EXPECT_EQ(body(sample),
              "@file \"pad.wav\"\n@trim 0.5..\n@stretch 2\n@reverse\n@gain 0.5\n@fade 0 0.1\n@loop "
              "1..2\n");
}

}  // namespace
}  // namespace velorin
