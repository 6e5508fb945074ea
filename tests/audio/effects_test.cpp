/*
 * Feeds short synthetic signals (an impulse, constants, ramps, sines) through audio effects and
 * compares the result with values worked out by hand or with the input itself. Many cases go
 * through run, which builds one chain at 44100 Hz and pushes the frames through it in order, so
 * filter and delay state carries over from frame to frame and starts fresh with the next call.
 * Others drive a chain directly, or hand an interleaved buffer to apply_effects. The final cases
 * cover work done on the effect list itself: measuring delay lines, and turning tempo-synced
 * delays and named reverbs into plain effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "audio/effects/effect_chain.hpp"

namespace velorin {
namespace {

// Stays empty, so a bound effect given this map finds no value for its parameter; the
// missing-parameter check relies on that.
const ParamValues no_params;

std::vector<StereoFrame> run(std::vector<Effect> effects, const std::vector<StereoFrame>& input) {
    EffectChain chain(effects, 44100.0f, no_params);
    std::vector<StereoFrame> out;
    for (StereoFrame f : input) out.push_back(chain.process(f));
    return out;
}

std::vector<StereoFrame> impulse(std::size_t frames) {
    // The other frames stay silent, so whatever appears after frame 0 was produced by the effect.
    // The channels differ in sign and size, which makes a swap or a blend of the two visible. At
    // least one frame is needed, since v[0] is written unconditionally.
    std::vector<StereoFrame> v(frames);
    v[0] = {1.0f, -0.5f};
    return v;
}

TEST(EffectChain, DelayClampsFeedbackAndMix) {
    // Feedback 2 acts as 0.95 and mix -1 as 0 (dry only), mix 1 as wet only.
    auto dry = run({EchoEffect{0.001f, 2.0f, -1.0f}}, impulse(200));
    EXPECT_EQ(dry[0], (StereoFrame{1.0f, -0.5f}));
    for (std::size_t i = 1; i < dry.size(); ++i) EXPECT_EQ(dry[i], StereoFrame{});

    const std::size_t d = 44;  // floor(44100 * 0.001)
    // 3 * 44 + 1 = 133 frames, which makes index 132, the third echo, the last one available.
    auto wet = run({EchoEffect{0.001f, 2.0f, 1.0f}}, impulse(3 * d + 1));
    EXPECT_EQ(wet[0], StereoFrame{});
    // The first echo comes back at full level because feedback applies on re-entry to the line: 1,
    // then 0.95, then 0.9025. The right channel follows the same steps from -0.5 and reaches
    // -0.45125.
    EXPECT_FLOAT_EQ(wet[d].left, 1.0f);
    EXPECT_FLOAT_EQ(wet[2 * d].left, 0.95f);
    EXPECT_FLOAT_EQ(wet[3 * d].left, 0.95f * 0.95f);
    EXPECT_FLOAT_EQ(wet[3 * d].right, -0.5f * 0.95f * 0.95f);
}

TEST(EffectChain, FlatEqualiserAddsNoProcessor) {
    // Both gains are 0 dB, so the bands would add up to the input again; the chain is expected to
    // drop the effect and not to run it at unity.
    std::vector<Effect> effects = {EqEffect{0.0f, 0.0f, 300.0f, 3000.0f}};
    EffectChain chain(effects, 44100.0f, no_params);
    EXPECT_TRUE(chain.empty());
}

TEST(EffectChain, EqualiserGainsTheBands) {
    // A constant signal sits below any crossover: it ends at the low gain.
    std::vector<StereoFrame> dc(20000, StereoFrame{0.5f, 0.5f});
    auto out = run({EqEffect{6.0f, -6.0f, 300.0f, 3000.0f}}, dc);
    // 6 dB is a factor of about 1.995, so the constant 0.5 settles near 0.998 once the filters
    // have converged; 20000 frames leave ample time for that.
    EXPECT_NEAR(out.back().left, 0.5f * std::pow(10.0f, 6.0f / 20.0f), 1e-4);
    // A step starts in the high band: the first frame is nearer the high gain.
    EXPECT_LT(out.front().left, 0.5f);
}

TEST(EffectChain, OneBitCrusherHasFiveLevels) {
    std::vector<StereoFrame> ramp;
    for (int i = -100; i <= 100; ++i) ramp.push_back({i / 100.0f, -i / 100.0f});
    // A setting of 0 has to land on the same half-step grid that a setting of 1 gives below.
    for (const auto& f : run({BitcrusherEffect{0.0f}}, ramp)) {
        for (float v : {f.left, f.right}) {
            EXPECT_TRUE(v == -1.0f || v == -0.5f || v == 0.0f || v == 0.5f || v == 1.0f) << v;
        }
    }
    // Halves round away from zero: 0.25 * 2 = 0.5 rounds to 1, giving 0.5.
    auto halves = run({BitcrusherEffect{1.0f}}, {{0.25f, -0.25f}});
    EXPECT_EQ(halves[0], (StereoFrame{0.5f, -0.5f}));
}

TEST(EffectChain, CompressorAtThresholdOneLeavesQuietSignal) {
    std::vector<StereoFrame> in;
    for (int i = 0; i < 1000; ++i) in.push_back({0.9f * std::sin(i * 0.05f), 0.3f});
    auto out = run({CompressorEffect{1.0f, 4.0f, 0.005f, 0.1f}}, in);
    // The peaks reach 0.9 and stay under the threshold of 1, so the gain must be exactly 1
    // throughout; the comparison has no tolerance.
    EXPECT_EQ(out, in);
}

TEST(EffectChain, CompressorPullsLoudSignalTowardsTarget) {
    std::vector<StereoFrame> loud(44100, StereoFrame{1.0f, 1.0f});
    // One second of constant full level is long enough for the gain to settle, so the last frame
    // shows the target and frame 10 shows that the reduction has already begun.
    auto out = run({CompressorEffect{0.5f, 2.0f, 0.001f, 0.1f}}, loud);
    // target = ((1 - 0.5) / 2 + 0.5) / 1 = 0.75
    EXPECT_NEAR(out.back().left, 0.75f, 1e-4);
    EXPECT_LT(out[10].left, 1.0f);
}

TEST(EffectChain, ReverbWithoutMixReturnsInput) {
    std::vector<StereoFrame> in;
    for (int i = 0; i < 5000; ++i) in.push_back({std::sin(i * 0.01f), std::cos(i * 0.02f)});
    // With mix 0 the wet part must add exactly nothing, even though room size and damping are high
    // and the lines are filled for 5000 frames.
    EXPECT_EQ(run({ReverbEffect{0.8f, 0.9f, 0.0f, 0.02f}}, in), in);
}

TEST(EffectChain, ReverbTailFollowsPredelayAndFirstLine) {
    // Room 0: lines of 155, 157, 159, 161 frames; predelay 0.001 s: 44 / 2 = 22 frames.
    auto out = run({ReverbEffect{0.0f, 1.0f, 1.0f, 0.001f}}, impulse(400));
    EXPECT_EQ(out[0], StereoFrame{});
    // The impulse enters the lines after the predelay and comes out one line
    // length later; nothing is heard before then.
    for (std::size_t i = 0; i < 22 + 155; ++i) EXPECT_EQ(out[i].left, 0.0f) << i;
    // At frame 177 just the 155-frame line has returned; the 157-frame line follows at 179. The
    // value is therefore one line's share, a quarter of the impulse.
    EXPECT_FLOAT_EQ(out[22 + 155].left, 0.25f);
}

TEST(EffectChain, LowAndHighPassSplitAConstant) {
    std::vector<StereoFrame> dc(5000, StereoFrame{1.0f, 1.0f});
    EXPECT_NEAR(run({LowpassEffect{1000.0f}}, dc).back().left, 1.0f, 1e-5);
    EXPECT_NEAR(run({HighpassEffect{1000.0f}}, dc).back().left, 0.0f, 1e-5);
    // Cutoff 0 (or below) holds the low-pass at rest.
    EXPECT_EQ(run({LowpassEffect{-5.0f}}, dc).back().left, 0.0f);
}

TEST(EffectChain, BoundCutoffReadsTheParameter) {
    std::vector<StereoFrame> dc(2, StereoFrame{1.0f, 1.0f});
    ParamValues params{{"open", 1.0f}};
    std::vector<Effect> effects = {BoundLowpassEffect{"open", 0.0f, 2000.0f}};
    EffectChain bound(effects, 44100.0f, params);
    std::vector<Effect> fixed_effects = {LowpassEffect{2000.0f}};
    EffectChain fixed(fixed_effects, 44100.0f, no_params);
    // Parameter value 1 maps to the upper end of the range, 2000 Hz. One frame is enough to
    // compare, because the first response of a low-pass to a step depends directly on its cutoff.
    EXPECT_EQ(bound.process(dc[0]), fixed.process(dc[0]));
    // A missing parameter reads as 0: cutoff at 0 keeps the output silent.
    EffectChain missing(effects, 44100.0f, no_params);
    EXPECT_EQ(missing.process(dc[0]), StereoFrame{});
}

TEST(EffectChain, TremoloDepthOneSwingsToSilence) {
    // One second at 1 Hz is one full cycle; the gain reaches its lowest point at three quarters of
    // it, near frame 33075.
    std::vector<StereoFrame> dc(44100, StereoFrame{1.0f, 1.0f});
    auto out = run({TremoloEffect{1.0f, 1.0f}}, dc);
    EXPECT_FLOAT_EQ(out[0].left, 0.5f);  // sin(0) = 0
    float lowest = 1.0f;
    for (const auto& f : out) lowest = std::min(lowest, f.left);
    EXPECT_NEAR(lowest, 0.0f, 1e-4);
}

TEST(EffectChain, TremoloKeepsItsRateInALongLayer) {
    // Six minutes of a 5 Hz tremolo: the swing still follows the exact sine.
    const std::vector<Effect> effects = {TremoloEffect{5.0f, 0.5f}};
    EffectChain chain(effects, 44100.0f, no_params);
    const std::size_t frames = 6 * 60 * 44100;
    float worst = 0.0f;
    for (std::size_t n = 0; n < frames; ++n) {
        const float got = chain.process({1.0f, 1.0f}).left;
        // The skip comes after process so that the chain still advances on each frame. Every 997th
        // frame is checked, plus the last 200, where accumulated phase drift would be largest. 997
        // shares no factor with the 8820-frame period, so the checks land on varied phases.
        if (n % 997 != 0 && n + 200 < frames) continue;
        // The reference stays in double: at 360 s a float resolves time to about 3e-5 s, which at
        // 5 Hz is already a phase error near 1e-3 radians. Depth 0.5 makes the gain swing between
        // 0.5 and 1.
        const double exact = 0.5 * (0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 5.0 *
                                                         static_cast<double>(n) / 44100.0)) +
                             0.5;
        worst = std::max(worst, static_cast<float>(std::fabs(got - exact)));
    }
    EXPECT_LT(worst, 1e-4f);
}

TEST(EffectChain, AbsurdDelayTimesStayWithinTheBuffer) {
    std::vector<float> buffer(2000, 0.25f);
    // Unlimited, 1e9 seconds would ask for about 4.4e13 frames of delay line, while the buffer
    // holds 1000.
    std::vector<Effect> effects = {EchoEffect{1.0e9f, 0.5f, 0.5f},
                                   ReverbEffect{1.0e9f, 0.5f, 0.5f, 1.0e9f}};
    apply_effects(buffer, effects, 44100.0f, no_params);
    // Neither line is ever read back within 1000 frames: only the dry parts remain.
    EXPECT_FLOAT_EQ(buffer[0], 0.25f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(buffer.back(), 0.25f * 0.5f * 0.5f);
}

// Every processor stays finite for any parameter value (bound parameters,
// presets and effects built in code never pass the reader), here over a loud
// signal that changes sign.
TEST(EffectChain, AnyParameterValueKeepsTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 0.0f, -1.0f, 1e-30f, 1e30f, -1e30f, 0.5f};
    std::vector<std::vector<Effect>> chains;
    for (float v : values) {
        for (float w : values) {
            chains.push_back({LowpassEffect{v}, HighpassEffect{w}});
            chains.push_back({BoundLowpassEffect{"p", v, w}, BoundHighpassEffect{"p", w, v}});
            chains.push_back({EchoEffect{v, w, v}});
            chains.push_back({TremoloEffect{v, w}});
            chains.push_back({BitcrusherEffect{v}});
            chains.push_back({CompressorEffect{v, w, v, w}, CompressorEffect{w, v, 0.0f, 0.0f}});
            chains.push_back({EqEffect{v, w, v, w}});
            chains.push_back({ReverbEffect{v, w, v, w}, ReverbEffect{w, v, w, v}});
        }
    }
    const ParamValues huge{{"p", 1e30f}};
    for (std::size_t c = 0; c < chains.size(); ++c) {
        std::vector<float> buffer(2 * 4096);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // Every fifth sample is loud and the rest are 1000 times quieter. Since 5 is odd and
            // the samples are interleaved, the loud ones alternate between the channels.
            buffer[i] =
                65536.0f * std::sin(static_cast<float>(i) * 0.37f) * (i % 5 == 0 ? 1.0f : 1e-3f);
        }
        // Eight chains are pushed per pair of values, so the bound filters sit at indexes 1, 9, 17
        // and so on and read the huge parameter. Adding or removing a push above shifts which map
        // they get.
        apply_effects(buffer, chains[c], 44100.0f, c % 2 == 0 ? no_params : huge);
        for (float x : buffer) ASSERT_TRUE(std::isfinite(x)) << "chain " << c;
    }
}

// The delay lines a chain would hold are known without building it.
TEST(EffectChain, LineFramesMeasureTheDelayLines) {
    // The last argument caps the length, as the 1e9 second echo below shows by measuring 1000. The
    // equaliser here has non-zero gains, so it is a real processor that simply holds no delay
    // line.
    EXPECT_EQ(EffectChain::line_frames(std::vector<Effect>{LowpassEffect{100}, EqEffect{3, 3}},
                                       44100.0f, 1000),
              0u);
    EXPECT_EQ(EffectChain::line_frames(std::vector<Effect>{EchoEffect{0.01f, 0.5f, 0.5f}}, 44100.0f,
                                       1000),
              441u);
    EXPECT_EQ(
        EffectChain::line_frames(std::vector<Effect>{EchoEffect{1e9f, 0.5f, 0.5f}}, 44100.0f, 1000),
        1000u);
    // Room size 0: lines of 155, 157, 159 and 161 frames; a predelay of 0.01 s is 441 / 2.
    EXPECT_EQ(EffectChain::line_frames(std::vector<Effect>{ReverbEffect{0, 0.5f, 0.5f, 0.01f}},
                                       44100.0f, 1000),
              155u + 157u + 159u + 161u + 220u);
}

TEST(ResolveLayerEffects, SyncedDelayBecomesSecondsOfTheTempo) {
    std::vector<Effect> effects = {DelaySyncEffect{1.0f, 0.3f, 0.4f}};
    // One beat at 120 beats per minute lasts 60 / 120 = 0.5 s; feedback and mix carry over
    // untouched.
    auto resolved = resolve_layer_effects(effects, {}, Tempo::constant(120.0));
    ASSERT_TRUE(resolved);
    ASSERT_EQ(resolved->size(), 1u);
    const auto& echo = std::get<EchoEffect>((*resolved)[0]);
    EXPECT_FLOAT_EQ(echo.delay, 0.5f);
    EXPECT_EQ(echo.feedback, 0.3f);
    EXPECT_EQ(echo.mix, 0.4f);
    // The frame count is floored, so a delay even slightly under 0.5 s would lose a frame and give
    // 22049.
    EXPECT_EQ(static_cast<std::size_t>(std::floor(44100.0f * echo.delay)), 22050u);
}

TEST(ResolveLayerEffects, ReverbPresetsByName) {
    ReverbPreset hall{0.9f, 0.8f, 0.3f, 0.02f};
    // The lookup returns a pointer into the captured local, so hall must outlive the resolve call;
    // null is how it reports an unknown name.
    ReverbLookup lookup = [&](std::string_view name) -> const ReverbPreset* {
        return name == "hall" ? &hall : nullptr;
    };
    std::vector<Effect> effects = {ReverbPresetEffect{"hall"}, LowpassEffect{100.0f}};
    auto resolved = resolve_layer_effects(effects, lookup, Tempo{});
    ASSERT_TRUE(resolved);
    EXPECT_EQ((*resolved)[0], Effect(ReverbEffect{0.9f, 0.8f, 0.3f, 0.02f}));
    // Effects that need no resolving pass through unchanged and keep their place in the list.
    EXPECT_EQ((*resolved)[1], Effect(LowpassEffect{100.0f}));

    std::vector<Effect> unknown = {ReverbPresetEffect{"cave"}};
    auto error = resolve_layer_effects(unknown, lookup, Tempo{});
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().display(), "unknown reverb 'cave'");
}

}  // namespace
}  // namespace velorin
