// The song sink's converter: at speed 1 it plays the input on time; a speed
// away from 1 and back hands over to the variable-rate converter and back
// without a click, and without moving the sound in time.
#include "audio/system/song_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace velorin {
namespace {

constexpr double input_rate = 44100.0;
constexpr double base_ratio = input_rate / 48000.0;  // input frames per output frame at speed 1

// An endless 44100 Hz stereo tone: left sin, right cos of the same phase, so
// that the phase of an output frame tells which input frame it plays.
class Quadrature : public Source {
  public:
    Quadrature(double frequency, float amplitude)
        : step_(2.0 * std::numbers::pi * frequency / input_rate), amplitude_(amplitude) {}
    std::size_t fill(std::span<float> out) override {
        for (std::size_t i = 0; i + 1 < out.size(); i += 2, ++n_) {
            out[i] = amplitude_ * static_cast<float>(std::sin(step_ * static_cast<double>(n_)));
            out[i + 1] = amplitude_ * static_cast<float>(std::cos(step_ * static_cast<double>(n_)));
        }
        return out.size() / 2;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 2; }

  private:
    double step_;
    float amplitude_;
    std::uint64_t n_ = 0;
};

// The input frame each output frame plays, from its unwrapped phase.
std::vector<double> input_positions(const std::vector<float>& out, double frequency) {
    const double step = 2.0 * std::numbers::pi * frequency / input_rate;
    std::vector<double> positions(out.size() / 2);
    double previous = 0.0, phase = 0.0;
    for (std::size_t n = 0; n < positions.size(); ++n) {
        const double at = std::atan2(out[2 * n], out[2 * n + 1]);
        double d = at - previous;
        while (d > std::numbers::pi) d -= 2.0 * std::numbers::pi;
        while (d < -std::numbers::pi) d += 2.0 * std::numbers::pi;
        phase += d;
        previous = at;
        positions[n] = phase / step;
    }
    return positions;
}

// Plays `frames` output frames 16 at a time, at `speed` from frame `from`
// to frame `to` and at 1 otherwise; notes the frames where the variable
// converter starts and stops sounding.
struct Played {
    std::vector<float> out;
    std::vector<std::size_t> starts, stops;
};
Played play(SongConverter& converter, std::size_t frames, double speed, std::size_t from,
            std::size_t to) {
    Played played;
    std::vector<float> block(2 * 16);
    bool variable = converter.variable_rate();
    for (std::size_t n = 0; n < frames; n += 16) {
        converter.set_speed(n >= from && n < to ? speed : 1.0);
        converter.fill(block);
        played.out.insert(played.out.end(), block.begin(), block.end());
        if (converter.variable_rate() != variable) {
            variable = !variable;
            // Known only after the block: the change happened at its start.
            (variable ? played.starts : played.stops).push_back(variable ? n : n + 16);
        }
    }
    return played;
}

TEST(SongConverter, SpeedOnePlaysTheInputOnTime) {
    SongConverter converter(std::make_unique<Quadrature>(440.0, 0.5f));
    ASSERT_TRUE(converter.valid());
    converter.prime();
    const Played played = play(converter, 9600, 1.0, 0, 0);
    EXPECT_TRUE(played.starts.empty());
    // A shift by one output frame would be 0.029 off at 440 Hz.
    for (std::size_t n = 200; n < 9600; ++n) {
        const double t = static_cast<double>(n) * base_ratio;
        const double step = 2.0 * std::numbers::pi * 440.0 / input_rate;
        ASSERT_NEAR(played.out[2 * n], 0.5 * std::sin(step * t), 2e-3) << "frame " << n;
        ASSERT_NEAR(played.out[2 * n + 1], 0.5 * std::cos(step * t), 2e-3) << "frame " << n;
    }
}

TEST(SongConverter, SpeedAwayAndBackHandsOverWithoutAClickOrAShift) {
    for (const double speed : {0.5, 0.9, 1.5, 2.0, 4.0}) {
        SongConverter converter(std::make_unique<Quadrature>(100.0, 0.5f));
        ASSERT_TRUE(converter.valid());
        converter.prime();
        const Played played = play(converter, 24000, speed, 4800, 14400);
        ASSERT_EQ(played.starts.size(), 1u) << speed;
        ASSERT_EQ(played.stops.size(), 1u) << speed;
        EXPECT_FALSE(converter.variable_rate()) << "back at the fixed ratio, speed " << speed;
        // A click is a bend far sharper than the tone's own: the second
        // difference of a sine of amplitude a at ω per frame stays within a·ω²
        // (after the first 10 ms, where the tone starts out of silence).
        const double omega = 2.0 * std::numbers::pi * 100.0 * std::max(speed, 1.0) / 48000.0;
        const double bend = 0.5 * omega * omega;
        for (std::size_t n = 480; n + 1 < played.out.size() / 2; ++n) {
            for (std::size_t c = 0; c < 2; ++c) {
                const double d2 = played.out[2 * (n + 1) + c] - 2.0 * played.out[2 * n + c] +
                                  played.out[2 * (n - 1) + c];
                ASSERT_LT(std::fabs(d2), 1.5 * bend + 1e-4) << "speed " << speed << " frame " << n;
            }
        }
        // Each hand-over plays the same input frame before and after its
        // crossfade, to a small fraction of a frame.
        const std::vector<double> at = input_positions(played.out, 100.0);
        const auto offset = [&](std::size_t n) {
            return at[n] - static_cast<double>(n) * base_ratio;
        };
        const std::size_t fade = SongConverter::crossfade_frames;
        const std::size_t start = played.starts[0];
        EXPECT_NEAR(offset(start + fade - 1), offset(start - 1), 0.1) << "speed " << speed;
        const std::size_t stop = played.stops[0];
        EXPECT_NEAR(offset(stop + 16), offset(stop - fade - 1), 0.1) << "speed " << speed;
        // Speed 1 again: one input frame per 48000/44100 output frames.
        EXPECT_NEAR(offset(23000), offset(stop + 16), 1e-3) << "speed " << speed;
    }
}

}  // namespace
}  // namespace velorin
