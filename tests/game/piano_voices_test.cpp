// Piano voices through a sound system without a device: a key down sounds
// at base + key, any change of the key releases it, the fade lowers a held
// key, and ended voices leave the mixer.
#include "game/piano/piano_voices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/piano/instruments.hpp"

namespace velorin {
namespace {

std::vector<float> render(SoundSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += 480) {
        system.render(
            std::span(out.data() + done * 2, std::min<std::size_t>(480, frames - done) * 2));
    }
    return out;
}

float peak(const std::vector<float>& stereo) {
    float p = 0.0f;
    for (float s : stereo) p = std::max(p, std::fabs(s));
    return p;
}

// The strongest frequency near `expected` (±20%) by correlation with sines.
double strongest_near(const std::vector<float>& stereo, double expected) {
    double best = 0.0, best_power = -1.0;
    for (double f = expected * 0.8; f <= expected * 1.2; f += expected * 0.002) {
        double re = 0.0, im = 0.0;
        for (std::size_t n = 0; n < stereo.size() / 2; ++n) {
            const double phase = 2.0 * std::numbers::pi * f * static_cast<double>(n) / 48000.0;
            re += stereo[2 * n] * std::cos(phase);
            im += stereo[2 * n] * std::sin(phase);
        }
        if (re * re + im * im > best_power) {
            best_power = re * re + im * im;
            best = f;
        }
    }
    return best;
}

struct Piano {
    PianoSoundBank bank{*sound_bank(), nullptr};
    Instrument instrument = instruments()->front();
};

TEST(PianoVoices, KeyDownSoundsAtBasePlusKeyUntilReleased) {
    const Piano piano;
    auto system = SoundSystem::offline(512);
    // Base −9: key 0 is middle C, key 9 the A at 440 Hz.
    PianoVoices voices(*system, piano.bank, piano.instrument, -9, 1.0f);
    voices.changed(9, true);
    EXPECT_TRUE(voices.sounding(9));
    const std::vector<float> held = render(*system, 9600);
    EXPECT_GT(peak(held), 0.01f);
    EXPECT_NEAR(strongest_near(held, 440.0), 440.0, 2.0);

    voices.changed(9, false);
    EXPECT_FALSE(voices.sounding(9));
    render(*system, 48000);  // the release has run out
    EXPECT_EQ(peak(render(*system, 4800)), 0.0f);
    voices.advance(0.0f);  // frees what the mixer handed back

    voices.changed(21, true);
    EXPECT_NEAR(strongest_near(render(*system, 9600), 880.0), 880.0, 4.0);
    voices.silence();
    EXPECT_FALSE(voices.sounding(21));
    render(*system, 48000);
    EXPECT_EQ(peak(render(*system, 4800)), 0.0f);
}

TEST(PianoVoices, FadeLowersAHeldKey) {
    Piano piano;
    // A sound that holds its level, so only the fade lowers it.
    piano.instrument = *find(*instruments(), "grand_piano");
    piano.instrument.fade = 1.0f;
    auto system = SoundSystem::offline(512);
    PianoVoices voices(*system, piano.bank, piano.instrument, -9, 1.0f);
    voices.changed(9, true);
    const float start = peak(render(*system, 4800));
    voices.advance(0.5f);  // (1 − 0.5)² = a quarter
    render(*system, 4800);
    const float half_way = peak(render(*system, 4800));
    EXPECT_LT(half_way, 0.4f * start);
    EXPECT_GT(half_way, 0.1f * start);
    voices.advance(0.6f);  // past the fade: silent, still held
    render(*system, 4800);
    EXPECT_LT(peak(render(*system, 4800)), 1e-4f);
    EXPECT_TRUE(voices.sounding(9));
}

}  // namespace
}  // namespace velorin
