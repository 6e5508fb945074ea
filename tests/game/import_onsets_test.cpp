/*
 * Checks onset detection on signals made in the test itself, first as a whole and then stage by
 * stage. The path under test runs from samples to spectral flux, from flux to peak frames, from a
 * frame's spectrum to a pitch, and ends by merging onsets that lie close together. detect() runs
 * it in one call, while OnsetStream takes the samples in pieces and gives its onsets on finish().
 * Expected values come from known burst times, from a slow direct transform, or from small inputs
 * worked out by hand. The noise comes from fixed seeds, so every run sees the same samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

#include "audio/analysis/frame_spectrum.hpp"
#include "audio/analysis/magnitude_log.hpp"
#include "audio/analysis/onsets.hpp"

namespace velorin::recording {
namespace {

constexpr unsigned rate = 44100;
// Time between the starts of two neighbouring frames, used below as the unit of tolerance for
// onset times.
constexpr double hop_seconds = static_cast<double>(frame_hop) / rate;

struct Burst {
    double start;  // seconds
    float pitch;   // semitones from 440 Hz
};

// Sine bursts of 0.3 s with a 5 ms attack, an exponential decay and a 20 ms
// release, over a faint noise floor (a recording is never digital silence;
// over true silence the tiniest rise in the release counts as an onset).
std::vector<float> bursts(const std::vector<Burst>& notes, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate), 0.0f);
    unsigned seed = 1;
    for (float& x : out) {
        // A linear congruential generator; unsigned overflow wraps by definition, so the sequence
        // is the same everywhere.
        seed = seed * 1103515245u + 12345u;
        // Fifteen bits give 0 to 32767, which the scaling turns into -1 up to just under 1, so the
        // noise stays within 0.001 of zero.
        x = 1e-3f * (static_cast<float>((seed >> 16) & 0x7fff) / 16384.0f - 1.0f);
    }
    constexpr double length = 0.3;
    for (const Burst& note : notes) {
        // Twelve semitones double the frequency: a pitch of 12 is 880 Hz and one of -9 is about
        // 261.6 Hz.
        const double frequency = 440.0 * std::exp2(note.pitch / 12.0);
        const auto first = static_cast<std::size_t>(std::llround(note.start * rate));
        const auto count = static_cast<std::size_t>(length * rate);
        // The second condition cuts off a burst that would run past the end. One at 1.62 s in a
        // signal of 1.7 s keeps only its first 0.08 s.
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            // The envelope below takes the smallest of rise, full level and fall. At 2.5 ms the
            // rise gives 0.5, and 10 ms before the end the fall gives 0.5 as well, so the burst
            // has no click at either edge.
            const double t = static_cast<double>(i) / rate;
            const double envelope =
                std::min({t / 0.005, 1.0, (length - t) / 0.02}) * std::exp(-t * 6.0);
            // Added rather than assigned, so overlapping bursts sound together and the noise floor
            // stays underneath.
            out[first + i] += static_cast<float>(0.5 * envelope *
                                                 std::sin(2.0 * std::numbers::pi * frequency * t));
        }
    }
    return out;
}

TEST(Detect, FindsToneBurstsAtTheirTimeAndPitch) {
    // The starts are at least 0.45 s apart and a burst lasts 0.3 s, so none overlap and none are
    // close enough to be merged.
    const std::vector<Burst> notes{{0.25, -9.0f}, {0.75, 0.0f},  {1.30, 3.0f},  {1.80, 7.0f},
                                   {2.40, -5.0f}, {2.90, 10.0f}, {3.35, -2.0f}, {3.95, 12.0f}};
    const std::vector<Onset> found = detect(bursts(notes, 4.6), rate, game_min_gap);
    ASSERT_EQ(found.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The peak is the frame whose later half the burst has just entered,
        // and its time is taken 768 samples into that frame: between half a
        // hop and two hops before the burst, depending on where the burst
        // falls in the hop grid.
        EXPECT_LE(found[i].time, notes[i].start) << "burst " << i;
        EXPECT_GE(found[i].time, notes[i].start - 2 * hop_seconds) << "burst " << i;
        // Pitch is read from a spectrum bin, and bins are about 21.5 Hz apart. At 261.6 Hz, the
        // lowest note here, one bin is nearly 1.4 semitones, so a closer match cannot be asked
        // for.
        EXPECT_NEAR(found[i].pitch, notes[i].pitch, 1.0f) << "burst " << i;
        EXPECT_GT(found[i].strength, 0.0f) << "burst " << i;
    }
}

// Works on its own copy, so the caller's samples keep their length. A count beyond the end would
// pad with zeros.
std::vector<float> first_samples(std::vector<float> samples, std::size_t count) {
    samples.resize(count);
    return samples;
}

// The analysis spelled out over the whole recording: flux, peaks, the pitch
// two frames on, merged.
std::vector<Onset> whole_analysis(const std::vector<float>& samples, float min_gap) {
    const std::vector<float> flux = spectral_flux(samples);
    FrameSpectrum spectrum;
    std::vector<Onset> onsets;
    for (const std::size_t j : peak_frames(flux)) {
        // Two frames after the peak the tone fills more of the window than at its attack. The
        // index is held to the last frame for peaks at the end; subtracting 1 cannot wrap, since
        // an empty flux has no peaks and never enters the loop.
        const float pitch =
            spectrum_pitch(spectrum.magnitudes(samples, std::min(j + 2, flux.size() - 1)), rate);
        // For frame 10 the time is (5120 + 768) / 44100, about 0.1335 s. It is computed in double
        // and narrowed once, which matters because the results are later compared for equality.
        onsets.push_back(Onset{static_cast<float>((512.0 * j + 768.0) / rate), pitch, flux[j]});
    }
    return merge_close(onsets, min_gap);
}

TEST(OnsetStream, PiecesOfAnySizeGiveTheWholeRecordingsOnsets) {
    // Bursts up to the very end, so the last frames' clipped windows count.
    const std::vector<float> samples =
        bursts({{0.1, 0.0f}, {0.5, 4.0f}, {0.56, 9.0f}, {1.0, -3.0f}, {1.62, 7.0f}}, 1.7);
    const std::vector<Onset> expected = whole_analysis(samples, game_min_gap);
    // Guards against comparing two nearly empty lists. The bursts at 0.50 and 0.56 s are close
    // enough to merge, so five bursts may leave only four onsets.
    ASSERT_GE(expected.size(), 4u);
    // The sizes run from single samples, through pieces that do not line up with hops or frames,
    // to the whole recording at once.
    for (const std::size_t piece : {1ul, 511ul, 2048ul, 3000ul, samples.size()}) {
        OnsetStream stream(rate);
        for (std::size_t at = 0; at < samples.size(); at += piece)
            stream.add(std::span(samples).subspan(at, std::min(piece, samples.size() - at)));
        EXPECT_EQ(stream.samples(), samples.size());
        // finish() is called on an rvalue and uses the stream up, so each size gets a new one. The
        // comparison has no tolerance: the way the samples are cut may not change even the last
        // bit.
        EXPECT_EQ(std::move(stream).finish(game_min_gap), expected) << "pieces of " << piece;
    }
    EXPECT_EQ(detect(samples, rate, game_min_gap), expected);
    // Finishing without having added a sample is allowed and gives no onsets.
    EXPECT_TRUE(OnsetStream(rate).finish(game_min_gap).empty());
}

TEST(Detect, RecordingsWithoutOnsets) {
    struct Case {
        const char* name;
        std::vector<float> samples;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> poisoned = bursts({{0.2, 0.0f}}, 1.0);
    // Sample 30000 lies at about 0.68 s, after the burst has ended at 0.5 s, so the frames before
    // it still hold a normal attack.
    poisoned[30000] = nan;
    poisoned[30001] = inf;
    // The single frame does contain an attack, but the first frame has nothing before it to rise
    // from, so its flux is 0 and it cannot be an onset.
    const Case cases[] = {
        {"empty", {}},
        {"one sample", {0.5f}},
        {"one sample short of a frame", std::vector<float>(frame_size - 1, 0.25f)},
        {"a single frame", first_samples(bursts({{0.01, 0.0f}}, 0.1), frame_size)},
        {"two seconds of silence", std::vector<float>(2 * rate, 0.0f)},
        {"a constant offset", std::vector<float>(rate, 0.5f)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(detect(c.samples, rate, game_min_gap).empty()) << c.name;
    // Values that are not numbers must not turn into onsets that are not numbers.
    for (const Onset& onset : detect(poisoned, rate, game_min_gap)) {
        // How many onsets are found is left open; those that are found have to be finite in all
        // three fields.
        EXPECT_TRUE(std::isfinite(onset.time) && std::isfinite(onset.pitch) &&
                    std::isfinite(onset.strength));
    }
    // A rate of 0 gives an empty result, although times are otherwise found by dividing by the
    // rate.
    EXPECT_TRUE(detect(bursts({{0.2, 0.0f}}, 1.0), 0, game_min_gap).empty()) << "rate 0";
}

TEST(Detect, OnsetTimeIsTheFrameHopAndAHalfIn) {
    // A click right after silence: the onset lands on a whole frame, so its
    // time shows the formula exactly.
    std::vector<float> samples(rate, 0.0f);
    // Frame 20 covers samples 10240 to 12287 and is the first to reach the click at 12040, since
    // frame 19 ends at 11775.
    samples[512 * 20 + 1800] = 1.0f;
    const std::vector<float> flux = spectral_flux(samples);
    const std::vector<std::size_t> peaks = peak_frames(flux);
    ASSERT_FALSE(peaks.empty());
    const std::vector<Onset> found = detect(samples, rate, game_min_gap);
    ASSERT_EQ(found.size(), 1u);
    // The peak frame comes from the stages run separately above, so this tests the time formula
    // without fixing which frame has to win.
    EXPECT_EQ(found[0].time, static_cast<float>((512.0 * peaks[0] + 768.0) / rate));
    EXPECT_EQ(found[0].strength, flux[peaks[0]]);
}

// The flux of the same frames from a direct DFT in double precision, slow and obvious.
std::vector<double> reference_flux(const std::vector<float>& samples) {
    const std::size_t n = frame_size;
    std::vector<double> flux;
    std::vector<double> previous(n / 2, 0.0);
    // Only frames that fit completely are used; samples left over at the end are ignored.
    for (std::size_t start = 0; start + n <= samples.size(); start += frame_hop) {
        std::vector<double> levels(n / 2);
        for (std::size_t k = 0; k < n / 2; ++k) {
            std::complex<double> sum = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
                // The product is reduced modulo n before it becomes an angle. Whole turns change
                // nothing in the result, and a small angle keeps its precision.
                const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * i) % n) / n;
                sum += window * samples[start + i] * std::polar(1.0, angle);
            }
            levels[k] = std::log1p(std::abs(sum));
        }
        double f = 0.0;
        // Only rises count, so a tone that fades adds nothing.
        for (std::size_t k = 0; k < n / 2; ++k) f += std::max(levels[k] - previous[k], 0.0);
        // Measured against the zeros in previous, the first frame would seem to rise in every bin
        // that holds sound, so its flux is set to 0.
        flux.push_back(start == 0 ? 0.0 : f);
        previous = levels;
    }
    return flux;
}

TEST(SpectralFlux, MatchesADirectTransform) {
    // Two tones, one entering late, with a little deterministic noise.
    std::vector<float> samples(frame_size + 5 * frame_hop);
    unsigned seed = 12345;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>((seed >> 16) & 0x7fff) / 32768.0 - 0.5;
        const double t = static_cast<double>(i) / rate;
        double x = 0.3 * std::sin(2.0 * std::numbers::pi * 330.0 * t) + 0.01 * noise;
        // From here on the signal has a second tone, which starts in the middle of a frame.
        if (i > 3000) x += 0.4 * std::sin(2.0 * std::numbers::pi * 1234.5 * t);
        samples[i] = static_cast<float>(x);
    }
    const std::vector<float> fast = spectral_flux(samples);
    const std::vector<double> slow = reference_flux(samples);
    ASSERT_EQ(fast.size(), slow.size());
    // One frame and five hops hold exactly six frame starts, 0 to 5.
    ASSERT_EQ(fast.size(), 6u);
    EXPECT_EQ(fast[0], 0.0f);
    for (std::size_t t = 1; t < fast.size(); ++t) {
        // The relative part allows for single precision in large sums; the absolute part keeps the
        // test fair when the flux is close to zero.
        EXPECT_NEAR(fast[t], slow[t], 1e-3 * slow[t] + 1e-3) << "frame " << t;
    }
    // The tone entering makes frames 2 to 4 rise far above the steady frames.
    EXPECT_GT(slow[3], 10.0 * slow[1]);
}

TEST(Log1pMagnitude, AgreesWithTheLibraryToOneUnitInTheLastPlace) {
    // Every binade a magnitude can reach, eight mantissas in each.
    for (int exponent = -149; exponent < 128; ++exponent) {
        for (const float mantissa :
             {1.0f, 1.0625f, 1.2f, 1.41421354f, 1.5f, 1.7320508f, 1.9f, 1.99999988f}) {
            // Below an exponent of -126 the result is denormal and is rounded, so several
            // mantissas may give the same value there.
            const float m = std::ldexp(mantissa, exponent);
            if (!std::isfinite(m)) continue;
            const float expected = std::log1p(m);
            const float got = log1p_magnitude(m);
            // The distance to the next float above the expected value, so the allowance grows with
            // the result.
            const float ulp =
                std::nextafter(expected, std::numeric_limits<float>::infinity()) - expected;
            EXPECT_LE(std::fabs(got - expected), ulp) << m;
        }
    }
    // Zero, infinity and NaN lie outside the loop and have to pass through as the library function
    // would return them.
    EXPECT_EQ(log1p_magnitude(0.0f), 0.0f);
    EXPECT_EQ(log1p_magnitude(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(log1p_magnitude(std::numeric_limits<float>::quiet_NaN())));
}

TEST(PeakFrames, FollowTheLocalMaximumAndTheMedianThreshold) {
    struct Case {
        const char* name;
        std::vector<float> flux;
        std::vector<std::size_t> peaks;
    };
    // Takes the base by value, so zeros and ones stay unchanged from case to case.
    auto with = [](std::vector<float> base, std::vector<std::pair<std::size_t, float>> spikes) {
        for (const auto& [at, value] : spikes) base[at] = value;
        return base;
    };
    const std::vector<float> zeros(30, 0.0f);
    const std::vector<float> ones(30, 1.0f);
    // A peak has to be the largest value within three frames on either side, where a tie is
    // enough, and also exceed the threshold. So 10 loses to 13 but stands beside 14, and a flat
    // line has no peak although each of its values ties with its neighbours.
    const Case cases[] = {
        {"flat zero has no peak", zeros, {}},
        {"flat nonzero has no peak", ones, {}},
        {"one spike", with(zeros, {{15, 2.0f}}), {15}},
        {"equal neighbours are both peaks", with(zeros, {{15, 2.0f}, {16, 2.0f}}), {15, 16}},
        {"a larger value three frames away wins", with(zeros, {{10, 2.0f}, {13, 3.0f}}), {13}},
        {"four frames away both stand", with(zeros, {{10, 2.0f}, {14, 3.0f}}), {10, 14}},
        // Median 1 and offset about 0.5: the threshold is just above 1.9.
        {"below 1.4 median plus offset", with(ones, {{15, 1.9f}}), {}},
        {"above 1.4 median plus offset", with(ones, {{15, 2.0f}}), {15}},
        {"a spike at the very start", with(zeros, {{0, 1.0f}}), {0}},
        {"a spike at the very end", with(zeros, {{29, 1.0f}}), {29}},
        // Six frames: the sorted window 0 0 0 1 1 1.5 has 1 at index 3, so the
        // threshold is 1.4 + 0.29 and 1.5 fails (the lower middle value, 0,
        // or the mean of the two, 0.5, would let it pass).
        {"an even window takes its upper middle value", {0, 0, 0, 1.5f, 1, 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(peak_frames(c.flux), c.peaks) << c.name;
}

TEST(SpectrumPitch, ScoresTheHarmonicSeries) {
    const double bin_width = static_cast<double>(rate) / frame_size;
    // Bin 20 is about 430.7 Hz, which is roughly -0.37 semitones from 440 Hz.
    auto pitch_of_bin = [&](double bin) {
        return static_cast<float>(12.0 * std::log2(bin * bin_width / 440.0));
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, float>> peaks;
        float pitch;
    };
    // A lone peak at bin 20 could also be the second harmonic of bin 10, yet 20 has to win; with
    // 10, 20, 30 and 40 all present the root wins. Bin 3 is about 65 Hz and bin 4 about 86 Hz, so
    // 4 is the first at or above 80 Hz. The strong peaks outside the range show that they are left
    // out and not merely outweighed.
    const Case cases[] = {
        {"a lone peak", {{20, 100.0f}}, pitch_of_bin(20)},
        {"a full harmonic series names its root",
         {{10, 50.0f}, {20, 50.0f}, {30, 50.0f}, {40, 50.0f}},
         pitch_of_bin(10)},
        {"below 80 Hz is not searched", {{3, 1000.0f}, {30, 10.0f}}, pitch_of_bin(30)},
        {"the last bin below 2000 Hz is searched", {{91, 100.0f}}, pitch_of_bin(91)},
        {"at or above 2000 Hz is not searched", {{97, 1000.0f}, {60, 10.0f}}, pitch_of_bin(60)},
        {"silence gives the lowest bin searched", {}, pitch_of_bin(4)},
        {"the first of equal scores", {{30, 10.0f}, {50, 10.0f}}, pitch_of_bin(30)},
    };
    for (const Case& c : cases) {
        std::vector<float> magnitudes(spectrum_bins, 0.0f);
        for (const auto& [bin, value] : c.peaks) magnitudes[bin] = value;
        // The expected pitch is computed by a separate formula, so a few units in the last place
        // are allowed.
        EXPECT_FLOAT_EQ(spectrum_pitch(magnitudes, rate), c.pitch) << c.name;
    }
}

TEST(MergeClose, KeepsTheAttackWithTheStrongerPitchAndStrength) {
    struct Case {
        const char* name;
        std::vector<Onset> in;
        std::vector<Onset> out;
    };
    // The gap is 0.12 s, and onsets exactly that far apart stay separate; this is tried near 0.5
    // and near 1 because floats are spaced differently there. In the case with four onsets, 1.08
    // joins 1.0, but 1.16 is 0.16 s from that attack and stays, although it is only 0.08 s after
    // the stronger onset at 1.08.
    const Case cases[] = {
        {"0.1 s apart merge at the earlier time, with the stronger's pitch and strength",
         {{1.0f, 0, 2}, {1.1f, 5, 3}},
         {{1.0f, 5, 3}}},
        {"the earlier one may be the stronger", {{1.0f, 0, 4}, {1.1f, 5, 3}}, {{1.0f, 0, 4}}},
        {"0.12 s apart both stay", {{1.0f, 0, 2}, {1.12f, 5, 3}}, {{1.0f, 0, 2}, {1.12f, 5, 3}}},
        {"0.12 s apart both stay later on",
         {{0.5f, 0, 2}, {0.62f, 5, 3}},
         {{0.5f, 0, 2}, {0.62f, 5, 3}}},
        {"equal strength keeps the first", {{1.0f, 0, 3}, {1.05f, 5, 3}}, {{1.0f, 0, 3}}},
        {"the gap counts from the attack, not from a stronger onset after it",
         {{1.0f, 0, 1}, {1.08f, 1, 2}, {1.16f, 2, 1}, {1.30f, 3, 1}},
         {{1.0f, 1, 2}, {1.16f, 2, 1}, {1.30f, 3, 1}}},
        {"three close onsets keep the first time and the strongest",
         {{2.0f, 0, 1}, {2.05f, 4, 5}, {2.1f, 7, 3}},
         {{2.0f, 4, 5}}},
        {"nothing in, nothing out", {}, {}},
    };
    // Compared exactly: merging picks among the given values and does not average them.
    for (const Case& c : cases) EXPECT_EQ(merge_close(c.in, game_min_gap), c.out) << c.name;
}

}  // namespace
}  // namespace velorin::recording
