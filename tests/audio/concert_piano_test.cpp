// The built-in piano measured as a listener hears it: a fast attack, a fall of
// about 10 dB in the first 0.3 s, then about 6 dB a second, a tone that darkens
// as it rings and a softer strike that is darker as well as quieter.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "audio/synth/envelopes.hpp"
#include "audio/synth/resolve.hpp"

namespace velorin {
namespace {

constexpr double rate = 44100.0;

class EmptyBank : public SoundBank {
  public:
    const Sound* find_sound(std::string_view) const override { return nullptr; }
    const Sample* find_sample(std::string_view) const override { return nullptr; }
    const std::vector<WavePoint>* find_wave(std::string_view) const override { return nullptr; }
};

// One note of the built-in piano at `hz`, held for `seconds`, then released.
std::vector<float> strike(float hz, float velocity, double seconds) {
    EmptyBank bank;
    const auto sound = resolve_sound(bank, concert_piano_name);
    EXPECT_TRUE(sound);
    const auto tables = voice_tables(bank, *sound);
    EXPECT_TRUE(tables);
    const auto length = std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
    return note_voice(*sound, *tables, {WavePoint{0.0f, hz, kEase}},
                      {WavePoint{0.0f, velocity, kEase}}, length)
        .render();
}

std::span<const float> window(const std::vector<float>& samples, double at, double seconds) {
    const auto start = static_cast<std::size_t>(at * rate);
    const auto count = static_cast<std::size_t>(seconds * rate);
    return std::span<const float>(samples).subspan(start, count);
}

double db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-12));
}

double rms(std::span<const float> part) {
    double sum = 0.0;
    for (const float x : part) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(part.size()));
}

// Amplitude of the component at `hz` (Hann-windowed Goertzel).
double component(std::span<const float> part, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    const auto n = static_cast<double>(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        const double s = static_cast<double>(part[i]) * hann + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (n / 4.0);
}

// Energy of the partials from the fourth up against the first two, in dB:
// how bright the tone is at that moment.
double brightness(std::span<const float> part, double hz) {
    const Sound piano = concert_piano();
    double low = 0.0, high = 0.0;
    for (std::size_t k = 0; k < 20; ++k) {
        const double partial = hz * static_cast<double>(piano.harmonics[k].ratio);
        const double a = component(part, partial);
        if (k < 2) low += a * a;
        if (k >= 3) high += a * a;
    }
    return 10.0 * std::log10(high / low);
}

// The loudest 10 ms of the first 50 ms.
double peak_level(const std::vector<float>& samples) {
    double best = 0.0;
    for (double at = 0.0; at < 0.05; at += 0.002)
        best = std::max(best, rms(window(samples, at, 0.01)));
    return best;
}

TEST(ConcertPiano, AttacksFastThenFallsInTwoStages) {
    const std::vector<float> a4 = strike(440.0f, 0.8f, 4.0);
    const double peak = peak_level(a4);
    // Full strength within 10 ms of the strike.
    EXPECT_GT(rms(window(a4, 0.002, 0.008)), peak * std::pow(10.0, -3.0 / 20.0));
    // The fast fall: about 10 dB by 0.3 s.
    const double at_03 = db(rms(window(a4, 0.29, 0.02))) - db(peak);
    EXPECT_NEAR(at_03, -10.0, 2.0);
    // Then about 6 dB a second.
    const double slope = (db(rms(window(a4, 2.49, 0.02))) - db(rms(window(a4, 0.49, 0.02)))) / 2.0;
    EXPECT_NEAR(slope, -6.0, 1.5);
    // Not a flat hold: a held A4 is 20 dB down after 2.5 s.
    EXPECT_LT(db(rms(window(a4, 2.5, 0.02))) - db(peak), -20.0);
}

TEST(ConcertPiano, ReleasedNoteDiesAway) {
    const std::vector<float> a4 = strike(440.0f, 0.8f, 0.5);
    EXPECT_EQ(a4.size(), static_cast<std::size_t>(0.8 * rate));
    EXPECT_LT(db(rms(window(a4, 0.79, 0.01))) - db(peak_level(a4)), -40.0);
}

TEST(ConcertPiano, ToneDarkensAsItRings) {
    const std::vector<float> a4 = strike(440.0f, 0.8f, 3.0);
    const double early = brightness(window(a4, 0.01, 0.1), 440.0);
    const double late = brightness(window(a4, 1.5, 0.1), 440.0);
    EXPECT_GT(early, -20.0);  // audible overtones at the strike
    EXPECT_LT(late, early - 6.0);
}

TEST(ConcertPiano, SofterStrikeIsQuieterAndDarker) {
    const std::vector<float> hard = strike(440.0f, 1.0f, 1.0);
    const std::vector<float> soft = strike(440.0f, 0.4f, 1.0);
    EXPECT_LT(db(peak_level(soft)), db(peak_level(hard)) - 6.0);
    const double hard_tone = brightness(window(hard, 0.01, 0.1), 440.0);
    const double soft_tone = brightness(window(soft, 0.01, 0.1), 440.0);
    EXPECT_LT(soft_tone, hard_tone - 3.0);
}

TEST(ConcertPiano, HasOvertonesAboveSixKilohertzInTheMiddle) {
    // C5's twelfth partial lies above 6 kHz.
    const std::vector<float> c5 = strike(523.25f, 1.0f, 1.0);
    const double fundamental = component(window(c5, 0.01, 0.1), 523.25);
    const double twelfth = component(
        window(c5, 0.01, 0.1), 523.25 * static_cast<double>(concert_piano().harmonics[11].ratio));
    EXPECT_GT(db(twelfth) - db(fundamental), -40.0);
}

TEST(ConcertPiano, IsAResolvedBuiltInThatDocumentsMayRedefine) {
    EmptyBank bank;
    const auto sound = resolve_sound(bank, "concert_piano");
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->strike.active());
    EXPECT_FALSE(default_instrument("grand_piano"));
    // Other sounds carry no strike and render as before.
    EXPECT_FALSE(resolve_sound(bank, "sine")->strike.active());
}

}  // namespace
}  // namespace velorin
