/*
 * Checks the small building blocks behind sounds: curve shapes, point lists read as envelopes or
 * as looping waves, seeded random values, file name tests, default instruments, parameter bindings
 * and sample zones. An envelope holds its end values outside its points, while a wave joins its
 * last point back to its first. Jitter and humanize are recomputed here from unit(), so they
 * depend on its exact output and on the way their seeds are mixed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "song/model/curve.hpp"
#include "song/model/files.hpp"
#include "song/model/layer.hpp"
#include "song/model/random.hpp"
#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {
namespace {

TEST(CurveShape, EndpointsAndMidpoints) {
    for (Curve curve : {kLinear, kEaseIn, kEaseOut, kEase}) {
        EXPECT_NEAR(curve.shape(0.0f), 0.0f, 1e-7f) << curve_name(curve);
        EXPECT_NEAR(curve.shape(1.0f), 1.0f, 1e-7f) << curve_name(curve);
        // Names must convert back to the same curve.
        EXPECT_EQ(curve_from_name(curve_name(curve)), curve);
    }
    EXPECT_FLOAT_EQ(kLinear.shape(0.25f), 0.25f);
    // 0.78539816 is a quarter of pi, so ease-in is 1 - cos(x * pi / 2) at x = 0.5, and ease-out is
    // the matching sine.
    EXPECT_NEAR(kEaseIn.shape(0.5f), 1.0f - std::cos(0.78539816f), 1e-7f);
    EXPECT_NEAR(kEaseOut.shape(0.5f), std::sin(0.78539816f), 1e-7f);
    EXPECT_NEAR(kEase.shape(0.5f), 0.5f, 1e-7f);
    EXPECT_EQ(Curve{}, kEase);
    EXPECT_FALSE(curve_from_name("Ease").has_value());
    EXPECT_FLOAT_EQ(kLinear.interpolate(2.0f, 6.0f, 0.25f), 3.0f);
}

TEST(SampleEnvelope, SpanTakesCurveOfItsFirstPoint) {
    // The ease-in of the first point governs the span. The linear curve on the last point must
    // have no effect.
    const std::vector<WavePoint> points{{0, 0, kEaseIn}, {1, 2, kLinear}};
    EXPECT_NEAR(sample_envelope(points, 0.5f), 2.0f * (1.0f - std::cos(0.78539816f)), 1e-6f);
    // Outside the points the nearest end value holds, so -1 reads the first point and 3 reads the
    // last.
    EXPECT_FLOAT_EQ(sample_envelope(points, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(sample_envelope(points, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(sample_envelope({}, 0.5f), 0.0f);
    const std::vector<WavePoint> one{{0.3f, 7, kEase}};
    EXPECT_FLOAT_EQ(sample_envelope(one, 0.9f), 7.0f);
    // A zero-width step jumps.
    const std::vector<WavePoint> step{
        {0, 0, kLinear}, {0.5f, 0, kLinear}, {0.5f, 1, kLinear}, {1, 1, kLinear}};
    // The probes stay on either side of the jump, leaving the value exactly at 0.5 open.
    EXPECT_FLOAT_EQ(sample_envelope(step, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(sample_envelope(step, 0.75f), 1.0f);
}

TEST(SampleWave, WrapsFromLastPointToFirst) {
    const std::vector<WavePoint> one{{0.2f, 0.5f, kEase}};
    for (float x : {0.0f, 0.2f, 0.7f, 0.99f}) EXPECT_FLOAT_EQ(sample_wave_at(one, x), 0.5f);

    // The closing span runs from 0.75 past 1 to 0.25, a width of 0.5. At 0.875 it is a quarter
    // done, so the value is 1 - 2 * 0.25 = 0.5.
    const std::vector<WavePoint> saw{{0.25f, -1, kLinear}, {0.75f, 1, kLinear}};
    EXPECT_FLOAT_EQ(sample_wave_at(saw, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(sample_wave_at(saw, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(sample_wave_at(saw, 0.125f), -0.5f);
    EXPECT_FLOAT_EQ(sample_wave_at(saw, 0.875f), 0.5f);

    // Four samples fall at 0, 0.25, 0.5 and 0.75, with none at 1, since that is the start of the
    // next cycle.
    const std::vector<float> samples = sample_wave(saw, 4);
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_FLOAT_EQ(samples[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[1], -1.0f);
    EXPECT_FLOAT_EQ(samples[2], 0.0f);
    EXPECT_FLOAT_EQ(samples[3], 1.0f);
    EXPECT_TRUE(sample_wave({}, 8).empty());
    EXPECT_EQ(sample_wave(one, 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST(SeededRandom, UnitIsStableAndInRange) {
    // Reference values of the hash, so renders never drift between versions.
    EXPECT_FLOAT_EQ(unit(0, 0, 0), 0.08260947465896606f);
    EXPECT_FLOAT_EQ(unit(12345, 1, 0), 0.8567005395889282f);
    EXPECT_FLOAT_EQ(unit(0xFFFFFFFFu, 2, 3), 0.8843981027603149f);
    const float first = unit(0, 0, 0);
    // Changing one argument at a time shows that the result depends on all three.
    EXPECT_NE(unit(1, 0, 0), first);
    EXPECT_NE(unit(0, 1, 0), first);
    EXPECT_NE(unit(0, 0, 1), first);
    // The average catches a skewed spread that the range checks alone would let through.
    double sum = 0.0;
    for (std::uint32_t i = 0; i < 4096; ++i) {
        const float u = unit(i, 7, 3);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        sum += u;
    }
    EXPECT_NEAR(sum / 4096.0, 0.5, 0.03);
}

TEST(SeededRandom, JitterAndHumanizeFollowUnit) {
    const JitterOffsets jitter = sound_jitter(0.5f, 0.2f, 1234);
    // 2u - 1 turns a value from 0 to 1 into one from -1 to 1. Pitch is an offset around 0 and
    // volume a factor around 1, and their second arguments 0 and 1 keep the two draws separate.
    EXPECT_FLOAT_EQ(jitter.pitch, (2.0f * unit(1234, 0, 0) - 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(jitter.volume, 1.0f + (2.0f * unit(1234, 1, 0) - 1.0f) * 0.2f);

    const Humanize humanize{0.1f, 0.3f, 5};
    // This has to match the mixing inside offsets() bit for bit. The operands are unsigned, so the
    // product wraps at 32 bits as intended.
    const std::uint32_t s = 99u ^ (5u * 0x9E3779B9u) ^ 0x68756D61u;
    const HumanizeOffsets offsets = humanize.offsets(99);
    EXPECT_FLOAT_EQ(offsets.time, (2.0f * unit(s, 0, 0) - 1.0f) * 0.1f);
    EXPECT_FLOAT_EQ(offsets.volume, 1.0f + (2.0f * unit(s, 1, 0) - 1.0f) * 0.3f);
    EXPECT_LE(std::abs(offsets.time), 0.1f);
}

TEST(AudioFilename, ExtensionsIgnoringCase) {
    struct Case {
        const char* name;
        bool audio;
    };
    // The extension must end the name and have its dot: "wav" and "dir.wav/x" fail, while ".flac"
    // passes with nothing in front.
    const Case cases[] = {{"kick.wav", true}, {"KICK.WAV", true}, {"a.b.Ogg", true},
                          {"x.mp3", true},    {"x.flac", true},   {"x.wave", false},
                          {"wav", false},     {"x.", false},      {"dir.wav/x", false},
                          {"piano", false},   {".flac", true}};
    for (const Case& c : cases) EXPECT_EQ(is_audio_filename(c.name), c.audio) << c.name;
}

TEST(DefaultInstrument, StandardWaveformsOnly) {
    const auto sound = default_instrument("saw");
    ASSERT_TRUE(sound.has_value());
    ASSERT_EQ(sound->harmonics.size(), 1u);
    EXPECT_EQ(sound->harmonics[0].waveform, "saw");
    EXPECT_FLOAT_EQ(sound->harmonics[0].ratio, 1.0f);
    EXPECT_FLOAT_EQ(sound->harmonics[0].amplitude, 1.0f);
    EXPECT_EQ(sound->attack, (Envelope{0.004f, kLinear}));
    EXPECT_EQ(sound->decay, (Envelope{0.04f, kEase}));
    EXPECT_FLOAT_EQ(sound->release.duration, 0.0f);
    EXPECT_FLOAT_EQ(sound->volume, 0.4f);
    EXPECT_FLOAT_EQ(sound->sustain, 1.0f);
    // Other names give no value, even "square", which sounds like a waveform.
    EXPECT_FALSE(default_instrument("piano").has_value());
    EXPECT_FALSE(default_instrument("square").has_value());
}

TEST(Bindings, PanAndCutoffClampTheParameter) {
    // The parameter is clamped to 0 to 1 and then mapped onto the range, so 0.5 lands on the
    // centre and 2 stops at the right end.
    const PanBinding pan{"p", -1.0f, 1.0f};
    EXPECT_FLOAT_EQ(pan.pan_at(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(pan.pan_at(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(pan.pan_at(-3.0f), -1.0f);
    const CutoffBinding cutoff{"p", 0.0f, 1000.0f};
    // The range starts at 0, but the cutoff never drops below 1.
    EXPECT_FLOAT_EQ(cutoff.cutoff_at(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(cutoff.cutoff_at(0.5f), 500.0f);
}

TEST(SampleZone, CoversAll) {
    SampleZone zone;
    EXPECT_TRUE(zone.covers_all());
    // Limiting one end is enough to stop the zone covering everything. The upper bound itself
    // still belongs to the zone.
    zone.high = 12.0f;
    EXPECT_FALSE(zone.covers_all());
    EXPECT_TRUE(zone.covers(12.0f));
    EXPECT_FALSE(zone.covers(12.5f));
}

}  // namespace
}  // namespace velorin
