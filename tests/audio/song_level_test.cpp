// Levelling: the limiter keeps every sample under its ceiling and glides
// into a peak ahead of it, and a levelled song plays at the target loudness
// under the true-peak ceiling whatever its own level, live as offline.
#include "audio/render/song_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// A 200 Hz sine at `level` with a burst of `peak` around one frame.
std::vector<float> sine_with_burst(std::size_t frames, float level, float peak,
                                   std::size_t burst_at) {
    std::vector<float> out(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const float amplitude = (f >= burst_at && f < burst_at + 200) ? peak : level;
        const float x =
            amplitude * std::sin(2.0f * 3.14159265f * 200.0f * static_cast<float>(f) / 44100.0f);
        out[2 * f] = x;
        out[2 * f + 1] = -x;
    }
    return out;
}

float loudest(const std::vector<float>& samples) {
    float most = 0.0f;
    for (float x : samples) most = std::max(most, std::fabs(x));
    return most;
}

TEST(Limiter, PlaysAtTheGainWhereThePeaksStayUnderTheCeiling) {
    const auto quiet = sine_with_burst(44100, 0.1f, 0.1f, 0);
    const LevelCurve curve = limiter_curve(quiet, 2.0f, 0.8f);
    ASSERT_TRUE(curve.active());
    for (std::uint64_t f = 0; f < 44100; f += 97) ASSERT_FLOAT_EQ(curve.at(f), 2.0f) << f;
}

TEST(Limiter, HoldsABurstUnderTheCeilingAndGlidesIntoIt) {
    constexpr std::size_t burst = 22050;
    auto mix = sine_with_burst(88200, 0.1f, 1.0f, burst);
    const LevelCurve curve = limiter_curve(mix, 2.0f, 0.8f);
    // Before the look-ahead the gain is untouched; over it the gain falls
    // smoothly, with no step larger than a few percent.
    EXPECT_FLOAT_EQ(curve.at(burst - limiter_lookahead_frames - 40), 2.0f);
    EXPECT_LT(curve.at(burst + 100), 0.81f);
    for (std::uint64_t f = burst - 200; f < burst + 400; ++f)
        ASSERT_LT(std::fabs(curve.at(f + 1) - curve.at(f)), 0.05f) << f;
    // It recovers after the burst (release 0.1 s).
    EXPECT_GT(curve.at(burst + 44100 / 2), 1.9f);
    apply_level(mix, curve);
    EXPECT_LE(loudest(mix), 0.8f);
}

// A song at the given note volume: a tone and a short loud chord on top.
std::string song_at(float volume) {
    return "# Songs\n\n## main\ntempo 120\nlength 16\nlayer tone\nlayer hits\n\n# Layers\n\n"
           "## tone\nsine 0 0 16 volume " +
           std::to_string(volume) + "\n\n## hits\nsaw 4 -12 0.25 volume " +
           std::to_string(volume * 6) + " chord 0 7 12\nsaw 12 -12 0.25 volume " +
           std::to_string(volume * 6) + " chord 0 7 12\n";
}

TEST(SongLevel, EverySongPlaysAtTheTargetUnderTheCeiling) {
    for (const float volume : {0.05f, 0.1f, 0.6f}) {
        SCOPED_TRACE(volume);
        const SongProgram program = program_of(song_at(volume));
        SongRenderRequest request;
        request.song = "main";
        request.level = true;
        auto rendered = render_song(program, request);
        ASSERT_TRUE(rendered.has_value()) << rendered.error().display();
        ASSERT_TRUE(rendered->level.has_value());
        auto frames = mix_frames(*rendered, 1u << 30);
        ASSERT_TRUE(frames.has_value());
        const auto played = measure_loudness(mix_song(*rendered, *frames));
        ASSERT_TRUE(played.has_value());
        EXPECT_NEAR(played->integrated, target_loudness_lufs, 0.3);
        EXPECT_LE(played->true_peak, true_peak_ceiling_dbtp);
        EXPECT_NEAR(played->integrated, rendered->level->levelled.integrated, 0.01);

        // Unlevelled, the same song keeps its own mix (measured before the
        // soft clip, which only the loudest of them reaches).
        request.level = false;
        auto own = render_song(program, request);
        ASSERT_TRUE(own.has_value());
        EXPECT_FALSE(own->level.has_value());
        const auto measured = measure_loudness(mix_song(*own, *frames));
        ASSERT_TRUE(measured.has_value());
        if (volume < 0.5f)
            EXPECT_NEAR(measured->integrated, rendered->level->measured.integrated, 0.05);
    }
}

TEST(SongLevel, SilenceStaysAtGainOne) {
    const SongProgram program = program_of(song_at(0.0f));
    SongRenderRequest request;
    request.song = "main";
    request.level = true;
    auto rendered = render_song(program, request);
    ASSERT_TRUE(rendered.has_value()) << rendered.error().display();
    EXPECT_FALSE(rendered->level.has_value());
}

}  // namespace
}  // namespace velorin
