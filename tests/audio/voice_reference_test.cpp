// Checks the optimised voice against a plain, step-by-step evaluation of the
// synthesis rules (exact curve shapes, exponentials and tanh every sample, a
// single phase multiplied per harmonic). Both must agree closely on sounds
// that use every stage at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/synth/voice.hpp"
#include "audio/synth/wavetable.hpp"

namespace velorin {
namespace {

constexpr double two_pi = 6.283185307179586;

// Maps t from 0..1 to 0..1. Both flags are tested first, since either single test would catch that
// case too. At t = 0.5 the four shapes give 0.5, 0.293, 0.707 and 0.5.
double exact_shape(Curve c, double t) {
    if (c.ease_in && c.ease_out) return (1.0 - std::cos(t * 3.14159265358979)) / 2.0;
    if (c.ease_in) return 1.0 - std::cos(t * 1.5707963267949);
    if (c.ease_out) return std::sin(t * 1.5707963267949);
    return t;
}

// Expects points in rising order of x. Before the first point its value holds, and no points at
// all give 0.
double breakpoint(const std::vector<WavePoint>& points, double w) {
    if (points.empty()) return 0.0;
    if (points.size() == 1 || w <= points[0].x) return points[0].y;
    // Finds the first point right of w and blends from its left neighbour, whose curve shapes the
    // segment. Between 330 at 0 and 495 at 0.5 on a linear curve, w = 0.25 gives 412.5.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].x > w) {
            const double width = points[i].x - points[i - 1].x;
            const double t = width == 0.0 ? 1.0 : (w - points[i - 1].x) / width;
            return points[i - 1].y +
                   (points[i].y - points[i - 1].y) * exact_shape(points[i - 1].curve, t);
        }
    }
    // Reached from the last point on. The release runs at positions above 1, so it keeps the last
    // value.
    return points.back().y;
}

double lookup(const Wavetable& table, double theta) {
    if (table.empty()) return 0.0;
    double a = std::fmod(theta, two_pi);
    // fmod keeps the sign of the angle, so a negative one is moved up by a full turn.
    if (a < 0) a += two_pi;
    const double size = static_cast<double>(table.size());
    const double j = a / two_pi * size;
    std::size_t i = static_cast<std::size_t>(j);
    std::size_t next = i + 1;
    // The last entry blends into the first, which closes the cycle. The test also catches a
    // position rounded up to the table size, which would index past the end.
    if (i >= table.size() - 1) {
        i = table.size() - 1;
        next = 0;
    }
    return table[i] + (table[next] - table[i]) * (j - static_cast<double>(i));
}

std::uint64_t samples_of(float seconds) {
    // Cuts off the fraction of a sample; 0.05 s gives 2205.
    return static_cast<std::uint64_t>(seconds * 44100.0f);
}

// A chain of equal lowpass stages, each feeding the next. stages may not exceed the four states,
// which is why the callers clamp the order; with 0 stages the input passes through.
struct OnePole {
    int stages = 0;
    double state[4] = {};
    double run(double x, double c) {
        for (int k = 0; k < stages; ++k) {
            state[k] += (x - state[k]) * c;
            x = state[k];
        }
        return x;
    }
};

// Each added stage lowers the point where the chain has lost 3 dB. Raising every stage's cutoff by
// this factor brings it back to the requested frequency: 1.554 for two stages, 1.961 for three.
double correction(int k) {
    return k < 2 ? 1.0 : 1.0 / std::sqrt(std::exp2(1.0 / k) - 1.0);
}
// The share of the distance to the input that a stage covers per sample, about 0.133 at 1000 Hz. A
// filter sweep can push the frequency below zero; it is then held at 0, which freezes the state.
double coefficient(double f) {
    return 1.0 - std::exp(-two_pi * std::max(f, 0.0) / 44100.0);
}

// The rules applied literally to a one-shot note.
std::vector<float> reference(const Sound& s, const std::vector<Wavetable>& tables,
                             const Wavetable& lfo, const std::vector<WavePoint>& pitch,
                             const std::vector<WavePoint>& volume, std::uint64_t length) {
    const std::uint64_t attack = samples_of(s.attack.duration),
                        decay = samples_of(s.decay.duration),
                        release = samples_of(s.release.duration),
                        sweep = samples_of(s.filter.env.duration);
    std::uint32_t noise_state = s.noise_seed.value_or(0x12345678u);
    double hp_state = 0.0;
    const double hp_c = s.noise_highpass > 0 ? coefficient(s.noise_highpass) : 0.0;
    OnePole noise_lp;
    double lp_c = 0.0;
    // Without a cutoff the stage count stays 0 and the noise passes unfiltered.
    if (s.noise_filter.cutoff > 0) {
        noise_lp.stages = static_cast<int>(std::clamp<std::uint32_t>(s.noise_filter.order, 1, 4));
        lp_c = coefficient(s.noise_filter.cutoff * correction(noise_lp.stages));
    }
    OnePole tone;
    tone.stages = static_cast<int>(std::clamp<std::uint32_t>(s.filter_order, 1, 4));
    // Kept apart from the coefficient, because the swept cutoff changes from sample to sample.
    const double tone_g = correction(tone.stages);

    std::vector<float> out;
    double phase = 0.0;
    for (std::uint64_t n = 0; n < length + release; ++n) {
        const double t = static_cast<double>(n) / 44100.0;
        // Position in the note, which passes 1 during the release.
        const double p = length == 0 ? 0.0 : static_cast<double>(n) / static_cast<double>(length);
        double a = n < attack ? exact_shape(s.attack.curve, static_cast<double>(n) / attack) : 1.0;
        double g = 1.0, q = 1.0;
        // Samples since the decay began. It is placed to end with the note: 17640 samples with a
        // decay of 4410 start it at 13230. The subtraction is done in double because a decay
        // longer than the note makes the start negative, which unsigned numbers would wrap.
        const double x =
            static_cast<double>(n) - (static_cast<double>(length) - static_cast<double>(decay));
        if (decay > 0 && x > 0) g = exact_shape(s.decay.curve, std::max(1.0 - x / decay, 0.0));
        // After a decay g is already 0 here, so the release samples then hold just what the tone
        // filter still gives out.
        if (n >= length && release > 0) {
            q = exact_shape(s.release.curve,
                            std::max(1.0 - static_cast<double>(n - length) / release, 0.0));
        }
        // The lower of the two wins where attack and decay overlap; they are not multiplied. 0.5
        // and 0.8 give 0.5, not 0.4.
        const double e = std::min(a, g * q) * s.sustain;
        double trem = 1.0;
        // The level swings between 1 and 1 - depth; a depth of 0.3 reaches down to 0.7.
        if (s.tremolo.depth > 0)
            trem = 1.0 - s.tremolo.depth * (0.5 + 0.5 * lookup(lfo, t * s.tremolo.rate * two_pi));
        double noise = 0.0;
        if (s.noise > 0) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The upper 16
            // bits then map to -1 up to just below 1.
            noise_state = noise_state * 1103515245u + 12345u;
            double v = static_cast<double>(noise_state >> 16) / 32768.0 - 1.0;
            if (s.noise_highpass > 0) {
                // The highpass is the input less its lowpassed part, so the state must be updated
                // before the subtraction.
                hp_state += (v - hp_state) * hp_c;
                v -= hp_state;
            }
            noise = noise_lp.run(v, lp_c);
        }
        double sum = 0.0;
        for (std::size_t k = 0; k < s.harmonics.size(); ++k) {
            sum += s.harmonics[k].amplitude * lookup(tables[k], s.harmonics[k].ratio * phase);
        }
        double mix = noise * s.noise + sum;
        // The drive comes before envelope and volume, so a quieter note keeps the same distortion.
        if (s.distortion > 0) mix = std::tanh(mix * (s.distortion + 1.0));
        double y = trem * e * mix * s.volume;
        y *= breakpoint(volume, p) * 0.5;
        if (s.filter.cutoff > 0) {
            // Falls from 1 to 0 over the sweep. With a cutoff of 900 and an amount of 4000 the
            // filter opens at 4900 Hz and settles at 900.
            const double u = sweep == 0 ? 0.0 : 1.0 - std::min(static_cast<double>(n) / sweep, 1.0);
            const double f =
                s.filter.cutoff + s.filter.env_amount * exact_shape(s.filter.env.curve, u);
            y = tone.run(y, coefficient(f * tone_g));
        }
        // The phase moves on after the sample has been computed, so the note starts at phase 0.
        double frequency = breakpoint(pitch, p);
        double offset = 0.0;
        if (s.slide.time > 0) offset += s.slide.amount * std::max(1.0 - t / s.slide.time, 0.0);
        if (s.vibrato.depth > 0)
            offset += s.vibrato.depth * lookup(lfo, t * s.vibrato.rate * two_pi);
        if (!s.arpeggio.offsets.empty() && s.arpeggio.rate > 0) {
            // At 12 steps a second, t = 0.1 gives step 1; the remainder makes the pattern repeat.
            const auto step = static_cast<std::size_t>(std::floor(s.arpeggio.rate * t));
            offset += s.arpeggio.offsets[step % s.arpeggio.offsets.size()];
        }
        // Slide, vibrato and arpeggio add up in semitones before the one conversion, so 12 doubles
        // the frequency.
        if (offset != 0.0) frequency *= std::exp2(offset / 12.0);
        phase += frequency * two_pi / 44100.0;
        out.push_back(static_cast<float>(y));
    }
    return out;
}

struct Comparison {
    double max_difference = 0.0;
    double peak = 0.0;
};

// Renders one sound both ways from the same wavetables, so a difference comes from the synthesis
// and not the tables. Waveform names must be built in, as the lookups are dereferenced unchecked.
Comparison compare(const Sound& sound, const std::vector<WavePoint>& pitch,
                   const std::vector<WavePoint>& volume, std::chrono::milliseconds length) {
    std::vector<Wavetable> tables;
    for (const Harmonic& h : sound.harmonics) tables.push_back(*builtin_wavetable(h.waveform));
    const Wavetable sine = *builtin_wavetable("sine");
    auto shared_sine = std::make_shared<const Wavetable>(sine);
    Voice voice = Voice::ramped(sound, pitch, volume, length)
                      .with_tables(std::make_shared<const std::vector<Wavetable>>(tables))
                      .with_lfo_tables(LfoTables{shared_sine, shared_sine});
    const std::vector<float> fast = voice.render();
    // The note length comes from the voice itself, which keeps rounding of the milliseconds out of
    // the comparison.
    const std::vector<float> slow =
        reference(sound, tables, sine, pitch, volume, voice.note_samples());
    EXPECT_EQ(fast.size(), slow.size());
    Comparison c;
    // A size mismatch has been reported but doesn't stop the test, so the loop ends with the
    // shorter result.
    for (std::size_t i = 0; i < std::min(fast.size(), slow.size()); ++i) {
        c.max_difference =
            std::max(c.max_difference, std::fabs(static_cast<double>(fast[i]) - slow[i]));
        c.peak = std::max(c.peak, std::fabs(static_cast<double>(slow[i])));
    }
    return c;
}

Sound everything() {
    Sound s;
    s.harmonics = {
        {"saw", 1.0f, 0.5f, 0.0f}, {"sine", 2.0f, 0.3f, 0.0f}, {"triangle", 5.4f, 0.1f, 0.0f}};
    s.attack = Envelope{0.02f, kEaseIn};
    s.decay = Envelope{0.1f, kEase};
    s.release = Envelope{0.05f, kEaseOut};
    s.sustain = 0.8f;
    s.noise = 0.2f;
    s.noise_highpass = 200.0f;
    s.noise_filter = NoiseFilter{3000.0f, 3};
    // A fixed seed gives both sides the same noise; without it the samples could not be compared
    // one by one.
    s.noise_seed = 99;
    s.tremolo = Modulation{6.0f, 0.3f, ""};
    s.vibrato = Modulation{5.0f, 0.4f, ""};
    s.slide = Slide{-3.0f, 0.05f};
    s.arpeggio = Arpeggio{{0.0f, 4.0f, 7.0f}, 12.0f};
    s.distortion = 0.7f;
    s.filter = ToneFilter{900.0f, 4000.0f, Envelope{0.15f, kEaseOut}};
    s.filter_order = 2;
    s.volume = 0.9f;
    return s;
}

TEST(VoiceReference, EveryStageAtOnceMatchesTheRules) {
    const std::vector<WavePoint> pitch = {
        {0.0f, 330.0f, kLinear}, {0.5f, 495.0f, kEase}, {1.0f, 440.0f, kLinear}};
    const std::vector<WavePoint> volume = {
        {0.0f, 0.6f, kEaseOut}, {0.7f, 1.0f, kLinear}, {1.0f, 0.4f, kLinear}};
    const Comparison c = compare(everything(), pitch, volume, std::chrono::milliseconds(400));
    // Shows that the sound is really there, before the difference is measured against its peak.
    EXPECT_GT(c.peak, 0.1);
    EXPECT_LT(c.max_difference, 1e-3 * c.peak);
}

TEST(VoiceReference, PlainSoundsMatchClosely) {
    Sound s;
    s.harmonics = {{"sine", 1.0f, 1.0f, 0.0f}, {"hill", 3.0f, 0.2f, 0.0f}};
    s.attack = Envelope{0.004f, kLinear};
    s.decay = Envelope{0.04f, kEase};
    s.volume = 0.4f;
    const Comparison c =
        compare(s, {{0.0f, 523.25f, kEase}}, {{0.0f, 1.0f, kEase}}, std::chrono::milliseconds(250));
    // No noise, filter, distortion or modulation is involved, so the limit is a hundred times
    // tighter. A silent reference would fail too, since nothing is below 0.
    EXPECT_LT(c.max_difference, 1e-5 * c.peak);
}

}  // namespace
}  // namespace velorin
