/*
 * Checks the voice synthesiser by rendering short notes and measuring the samples. The helpers
 * build a sound with matching wavetables, pull the voice sample by sample, and reduce the output
 * to peaks, zero crossings or RMS. Notes come in two kinds: ramped ones with a fixed length, and
 * held ones that go on until their handle releases them. Expected numbers rest on 44,100 samples a
 * second, and 441 Hz is the usual pitch because its period is then exactly 100 samples.
 */
#include "audio/synth/voice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "audio/synth/resolve.hpp"
#include "audio/synth/wavetable.hpp"

namespace velorin {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

Sound sine_sound() {
    Sound s;
    s.harmonics.push_back(Harmonic{"sine", 1.0f, 1.0f, 0.0f});
    return s;
}

// Builds one table per harmonic, in the same order as the harmonics. A duty above zero wins over
// the waveform name; otherwise the name must be a built-in shape, because the lookup result is
// dereferenced unchecked.
WavetableList tables_for(const Sound& sound) {
    std::vector<Wavetable> tables;
    for (const Harmonic& h : sound.harmonics) {
        tables.push_back(h.duty > 0.0f ? pulse_table(h.duty) : *builtin_wavetable(h.waveform));
    }
    return std::make_shared<const std::vector<Wavetable>>(std::move(tables));
}

Voice make_voice(Sound sound, std::chrono::nanoseconds length, float frequency = 441.0f) {
    // The tables have to be built before the sound is moved into the voice on the next line.
    WavetableList tables = tables_for(sound);
    return Voice::ramped(std::move(sound), {{0.0f, frequency, kEase}}, {{0.0f, 1.0f, kEase}},
                         length)
        .with_tables(std::move(tables));
}

// Pulls the voice to its end, recording the envelope before every sample.
struct Pulled {
    std::vector<float> samples;
    std::vector<float> levels;
};
// Reads the envelope before next(), so that levels[n] belongs to samples[n]; the level read just
// before the end is dropped. The loop ends only when next() returns nothing, so a held voice must
// be released first.
Pulled pull(Voice& voice) {
    Pulled out;
    for (;;) {
        const float level = voice.envelope();
        const std::optional<float> s = voice.next();
        if (!s) break;
        out.levels.push_back(level);
        out.samples.push_back(*s);
    }
    return out;
}

// Counts steps from strictly below zero to zero or above. A wave that starts at zero on the first
// sample is not counted there, since no earlier sample exists, and NaN samples never count because
// comparisons with them are false.
std::size_t upward_crossings(std::span<const float> x) {
    std::size_t count = 0;
    for (std::size_t i = 1; i < x.size(); ++i) count += x[i - 1] < 0.0f && x[i] >= 0.0f;
    return count;
}

TEST(Voice, ZeroLengthNoteWithoutReleaseIsSilent) {
    Voice v = make_voice(sine_sound(), seconds(0));
    EXPECT_FALSE(v.next());
    EXPECT_EQ(v.total_duration(), std::chrono::nanoseconds(0));
}

// With no note body the voice goes straight into its release: 0.1 s gives 4410 samples, and the
// linear fade is at one half by sample 2205. Sorting checked through reverse iterators means the
// levels never rise.
TEST(Voice, ZeroLengthNoteWithReleasePlaysTheRelease) {
    Sound s = sine_sound();
    s.release = Envelope{0.1f, kLinear};
    Voice v = make_voice(s, seconds(0));
    const Pulled p = pull(v);
    ASSERT_EQ(p.samples.size(), 4410u);
    EXPECT_FLOAT_EQ(p.levels.front(), 1.0f);
    EXPECT_NEAR(p.levels[2205], 0.5f, 1e-3f);
    EXPECT_TRUE(std::is_sorted(p.levels.rbegin(), p.levels.rend()));
    EXPECT_EQ(v.total_duration(), milliseconds(100));
}

// The decay is counted back from the end of the note: 0.25 s is 11,025 samples, so the level holds
// at 1 up to sample 44,100 - 11,025 = 33,075 and passes one half about 5512 samples later.
TEST(Voice, DecayFadesTheLastPartOfTheNote) {
    Sound s = sine_sound();
    s.decay = Envelope{0.25f, kLinear};
    Voice v = make_voice(s, seconds(1));
    const Pulled p = pull(v);
    ASSERT_EQ(p.samples.size(), 44100u);
    for (std::size_t n = 0; n <= 33075; n += 1000) EXPECT_EQ(p.levels[n], 1.0f) << n;
    // The loop's last index is 33,000, so the exact start of the decay needs its own check.
    EXPECT_EQ(p.levels[33075], 1.0f);
    EXPECT_NEAR(p.levels[33075 + 5512], 0.5f, 1e-3f);
    EXPECT_LT(p.levels.back(), 1e-3f);
    EXPECT_TRUE(std::is_sorted(p.levels.begin() + 33075, p.levels.end(), std::greater<>()));
}

TEST(Voice, AttackRisesWithItsCurveAndSustainScales) {
    Sound s = sine_sound();
    s.attack = Envelope{0.01f, kEaseIn};
    s.sustain = 0.5f;
    Voice v = make_voice(s, seconds(1));
    const Pulled p = pull(v);
    EXPECT_EQ(p.levels[0], 0.0f);
    // ease-in over the 441 attack samples, times the sustain level.
    EXPECT_NEAR(p.levels[220], 0.5f * (1.0f - std::cos(220.0f / 441.0f * 1.5707964f)), 1e-5f);
    // The attack takes 0.01 s, or 441 samples, so this is the first sample at the plain sustain
    // level.
    EXPECT_EQ(p.levels[441], 0.5f);
}

TEST(Voice, OutputIsHalvedAndScaledByVolumePoints) {
    Sound s = sine_sound();
    s.volume = 0.8f;
    WavetableList tables = tables_for(s);
    Voice v = Voice::ramped(s, {{0.0f, 441.0f, kEase}},
                            {{0.0f, 1.0f, kLinear}, {0.5f, 1.0f, kLinear}, {1.0f, 0.0f, kLinear}},
                            seconds(1))
                  .with_tables(tables);
    const Pulled p = pull(v);
    const float first_peak = *std::max_element(p.samples.begin(), p.samples.begin() + 4410);
    // A full-scale sine comes out at half size, so with volume 0.8 the peak is 0.8 × 0.5 = 0.4
    // while the volume points stay at 1.
    EXPECT_NEAR(first_peak, 0.4f, 1e-3f);
    // Sample 33,075 lies at 0.75 of the one-second note, midway between the points at 0.5 and 1.0,
    // so the gain there is 0.5. The window is one period long, enough to hold a peak while the
    // gain hardly moves.
    const float late_peak = *std::max_element(p.samples.begin() + 33075, p.samples.begin() + 33175);
    EXPECT_NEAR(late_peak, 0.4f * 0.5f, 0.01f);
}

TEST(Voice, FrequencyStaysExactOverLongNotes) {
    Voice v = make_voice(sine_sound(), seconds(120), 1000.0f);
    std::vector<float> block(44100);
    // The first 119 seconds only advance the voice. Any rounding error in the phase would add up
    // over them and show in the crossings of the last second, which should number 1000, give or
    // take one at the edges.
    for (int s = 0; s < 119; ++s) ASSERT_EQ(v.fill(block), block.size());
    ASSERT_EQ(v.fill(block), block.size());
    const std::size_t crossings = upward_crossings(block);
    EXPECT_GE(crossings, 999u);
    EXPECT_LE(crossings, 1001u);
}

TEST(Voice, PulseHarmonicPlaysTabulatedDuty) {
    Sound s;
    // The duty of 0.25 selects a pulse table even though the waveform says sine, so about 25 of
    // the 100 samples in a period are positive.
    s.harmonics.push_back(Harmonic{"sine", 1.0f, 1.0f, 0.25f});
    // 441 Hz: one period is exactly 100 samples.
    Voice v = make_voice(s, seconds(1));
    const Pulled p = pull(v);
    std::size_t positive = 0;
    for (std::size_t i = 0; i < 100; ++i) positive += p.samples[i] > 0.0f;
    EXPECT_NEAR(static_cast<double>(positive), 25.0, 1.0);
}

TEST(Voice, DutySweepWidensThePulse) {
    Sound s;
    s.harmonics.push_back(Harmonic{"sine", 1.0f, 1.0f, 0.25f});
    s.duty_sweep = 0.5f;
    Voice v = make_voice(s, seconds(1));
    const Pulled p = pull(v);
    auto positives = [&](std::size_t from) {
        std::size_t count = 0;
        for (std::size_t i = from; i < from + 100; ++i) count += p.samples[i] > 0.0f;
        return count;
    };
    EXPECT_NEAR(static_cast<double>(positives(0)), 25.0, 1.0);
    // The sweep adds up to 0.5 to the duty over the note. At sample 43,900 it is nearly complete,
    // 0.25 + 0.5 × 0.9955, or about 0.75. Both windows start on a multiple of 100 and so cover one
    // whole period.
    EXPECT_NEAR(static_cast<double>(positives(43900)), 75.0, 2.0);
}

TEST(Voice, StepsQuantiseThePhase) {
    Sound s = sine_sound();
    s.steps = 4;
    Voice v = make_voice(s, seconds(1));
    Pulled p = pull(v);
    std::vector<float> values(p.samples.begin(), p.samples.begin() + 1000);
    // Sorting first puts equal values side by side, which unique needs; the tolerance merges those
    // that differ only by rounding.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(),
                             [](float a, float b) { return std::fabs(a - b) < 1e-6f; }),
                 values.end());
    // The bound is an upper one because two of the four held phases of a sine can share a value.
    EXPECT_LE(values.size(), 4u);
}

TEST(Voice, DistortionIsBounded) {
    Sound s = sine_sound();
    // Five times the normal amplitude with strong distortion would go far beyond full scale if it
    // were not limited; after the halving, the limit is 0.5.
    s.harmonics[0].amplitude = 5.0f;
    s.distortion = 10.0f;
    Voice v = make_voice(s, milliseconds(200));
    const Pulled p = pull(v);
    const auto [low, high] = std::minmax_element(p.samples.begin(), p.samples.end());
    EXPECT_LE(*high, 0.5f);
    EXPECT_GE(*low, -0.5f);
    EXPECT_GT(*high, 0.49f);  // driven into saturation
}

// Sums in double so that long runs of small squares keep their precision. The span must not be
// empty, as the result would then be 0 / 0, which is NaN.
double rms(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// Has no harmonics, so tables_for gives an empty list and the noise is all that sounds.
Sound noise_sound() {
    Sound s;
    s.noise = 1.0f;
    return s;
}

TEST(Voice, NoiseIsSeededAndRepeatable) {
    Sound a = noise_sound();
    Voice first = make_voice(a, milliseconds(50));
    Voice second = make_voice(a, milliseconds(50));
    // Two voices from the same sound must match exactly, so the noise may not depend on state
    // shared between voices.
    EXPECT_EQ(pull(first).samples, pull(second).samples);
    a.noise_seed = 7;
    Voice seeded = make_voice(a, milliseconds(50));
    Voice unseeded = make_voice(noise_sound(), milliseconds(50));
    EXPECT_NE(pull(seeded).samples, pull(unseeded).samples);
}

TEST(Voice, NoiseFilterOrderAboveFourActsAsFour) {
    Sound four = noise_sound();
    four.noise_filter = NoiseFilter{2000.0f, 4};
    Sound seven = four;
    seven.noise_filter.order = 7;
    Voice a = make_voice(four, milliseconds(100));
    Voice b = make_voice(seven, milliseconds(100));
    const Pulled pa = pull(a);
    EXPECT_EQ(pa.samples, pull(b).samples);
    // Shows that the order matters at all; otherwise the equality above would also hold for a
    // filter that ignored it.
    Sound one = four;
    one.noise_filter.order = 1;
    Voice c = make_voice(one, milliseconds(100));
    EXPECT_NE(pa.samples, pull(c).samples);
}

TEST(Voice, NoiseFiltersShapeTheSpectrum) {
    Voice raw = make_voice(noise_sound(), milliseconds(200));
    Sound low = noise_sound();
    low.noise_filter = NoiseFilter{500.0f, 2};
    Voice lowpassed = make_voice(low, milliseconds(200));
    Sound high = noise_sound();
    high.noise_highpass = 5000.0f;
    Voice highpassed = make_voice(high, milliseconds(200));
    const double r = rms(pull(raw).samples);
    // Levels are compared with the unfiltered noise, so the test does not depend on how loud the
    // raw noise is.
    EXPECT_LT(rms(pull(lowpassed).samples), 0.3 * r);
    const Pulled hp = pull(highpassed);
    EXPECT_LT(rms(hp.samples), r);
    // The high-pass removes slow drift: the running mean stays near zero.
    double mean = 0.0;
    for (float x : hp.samples) mean += x;
    EXPECT_LT(std::fabs(mean / static_cast<double>(hp.samples.size())), 0.01);
}

TEST(Voice, ToneFilterSweepsDownToItsCutoff) {
    Sound bright;
    bright.harmonics.push_back(Harmonic{"saw", 1.0f, 1.0f, 0.0f});
    Sound filtered = bright;
    filtered.filter = ToneFilter{100.0f, 8000.0f, Envelope{0.1f, kLinear}};
    filtered.filter_order = 2;
    Voice plain = make_voice(bright, milliseconds(500), 220.0f);
    Voice swept = make_voice(filtered, milliseconds(500), 220.0f);
    const Pulled a = pull(plain);
    const Pulled b = pull(swept);
    auto slice = [](const Pulled& p, std::size_t from) {
        // A slice is 2205 samples, or 50 ms. The one at 0 lies inside the 0.1 s sweep, and the one
        // at 15,000 starts at 340 ms, long after it.
        return std::span<const float>(p.samples).subspan(from, 2205);
    };
    // Early on the sweep keeps the cutoff high; later the tone is dull.
    const double early = rms(slice(b, 0)) / rms(slice(a, 0));
    const double late = rms(slice(b, 15000)) / rms(slice(a, 15000));
    EXPECT_GT(early, 0.9);
    EXPECT_LT(late, 0.5);
}

TEST(Voice, SlideStartsAwayAndSettles) {
    Sound s = sine_sound();
    s.slide = Slide{12.0f, 0.5f};
    Voice v = make_voice(s, seconds(1), 441.0f);
    const Pulled p = pull(v);
    // The first 50 ms sound near an octave up; the last 0.4 s at 441 Hz.
    const std::size_t early = upward_crossings(std::span<const float>(p.samples).first(2205));
    const std::size_t late =
        upward_crossings(std::span<const float>(p.samples).subspan(26460, 17640));
    // An octave up gives 2 × 441 × 0.05, about 44 periods; the factor 0.97 allows for the pitch
    // already falling during those 50 ms.
    EXPECT_NEAR(static_cast<double>(early), 2 * 441 * 0.05 * 0.97, 3.0);
    EXPECT_NEAR(static_cast<double>(late), 441 * 0.4, 1.0);
}

TEST(Voice, ArpeggioCyclesThroughOffsets) {
    Sound s = sine_sound();
    s.arpeggio = Arpeggio{{0.0f, 12.0f}, 10.0f};
    Voice v = make_voice(s, seconds(1), 441.0f);
    const Pulled p = pull(v);
    // At 10 steps a second each offset lasts 4410 samples. At 441 Hz that holds about 44 periods
    // and an octave higher about 88; the third cell is back at the first offset.
    const auto cell = [&](std::size_t k) {
        return upward_crossings(std::span<const float>(p.samples).subspan(k * 4410, 4410));
    };
    EXPECT_NEAR(static_cast<double>(cell(0)), 44.0, 1.0);
    EXPECT_NEAR(static_cast<double>(cell(1)), 88.0, 1.0);
    EXPECT_NEAR(static_cast<double>(cell(2)), 44.0, 1.0);
}

TEST(Voice, VibratoNeedsItsTable) {
    Sound s = sine_sound();
    s.vibrato = Modulation{5.0f, 1.0f, ""};
    Voice plain = make_voice(s, milliseconds(300));
    Voice wobbly = make_voice(s, milliseconds(300));
    // with_lfo_tables takes the voice as an rvalue and returns it, so the result has to be
    // assigned back.
    wobbly = std::move(wobbly).with_lfo_tables(
        LfoTables{std::make_shared<const Wavetable>(*builtin_wavetable("sine")), nullptr});
    Voice reference = make_voice(sine_sound(), milliseconds(300));
    const auto ref = pull(reference).samples;
    // Without a table the vibrato is ignored, and the samples equal those of a sound that has
    // none.
    EXPECT_EQ(pull(plain).samples, ref);
    EXPECT_NE(pull(wobbly).samples, ref);
}

TEST(Voice, TremoloWithoutTableDipsByHalfDepth) {
    Sound s = sine_sound();
    s.tremolo = Modulation{4.0f, 0.5f, ""};
    Voice v = make_voice(s, milliseconds(100));
    const Pulled p = pull(v);
    // Without a table the tremolo is a constant gain of 1 - 0.5 / 2 = 0.75, which turns the usual
    // peak of 0.5 into 0.375.
    EXPECT_NEAR(*std::max_element(p.samples.begin(), p.samples.end()), 0.5f * 0.75f, 1e-3f);
}

TEST(Voice, HeldVoiceFadesAfterRelease) {
    // No tables are attached, so the samples are zero; the test looks at the envelope and the
    // length alone.
    auto [voice, handle] = Voice::sustained(sine_sound(), 441.0f);
    EXPECT_FALSE(voice.total_duration());
    std::vector<float> block(44100);
    ASSERT_EQ(voice.fill(block), block.size());
    EXPECT_EQ(voice.envelope(), 1.0f);
    handle.release();
    const Pulled tail = pull(voice);
    // The sound sets neither decay nor release, yet the voice fades over 662 samples, about 15 ms,
    // instead of stopping at once.
    EXPECT_EQ(tail.samples.size(), 662u);
    EXPECT_TRUE(std::is_sorted(tail.levels.rbegin(), tail.levels.rend()));
    EXPECT_FALSE(voice.next());
}

TEST(Voice, HeldVoiceFadeUsesTheLongerOfDecayAndRelease) {
    Sound s = sine_sound();
    s.decay = Envelope{0.05f, kLinear};
    s.release = Envelope{0.02f, kLinear};
    auto [voice, handle] = Voice::sustained(s, 441.0f);
    std::vector<float> block(1000);
    voice.fill(block);
    EXPECT_EQ(voice.envelope(), 1.0f);  // no decay while held
    handle.release();
    // The longer of the two times decides: 0.05 s gives 2205 samples, where the release alone
    // would give 882.
    EXPECT_EQ(pull(voice).samples.size(), 2205u);
}

TEST(Voice, HandleSteersGainAndPitch) {
    auto [held, handle] = Voice::sustained(sine_sound(), 441.0f);
    // The handle must still steer the voice after it has been moved through with_tables.
    Voice voice = std::move(held).with_tables(tables_for(sine_sound()));
    std::vector<float> block(4410);
    voice.fill(block);
    EXPECT_NEAR(*std::max_element(block.begin(), block.end()), 0.5f, 1e-3f);
    // The crossings fall at samples 100, 200 and so on up to 4400. The start at sample 0 is not
    // counted.
    EXPECT_EQ(upward_crossings(block), 44u);
    handle.set_gain(0.5f);
    handle.set_pitch(2.0f);
    voice.fill(block);
    EXPECT_NEAR(*std::max_element(block.begin(), block.end()), 0.25f, 1e-3f);
    // The pitch is a factor, so 2 raises 441 Hz to 882 Hz and doubles the periods in the block.
    EXPECT_NEAR(static_cast<double>(upward_crossings(block)), 88.0, 1.0);
}

TEST(Voice, MissingTablesAreSilent) {
    Voice v = Voice::ramped(sine_sound(), {{0.0f, 441.0f, kEase}}, {{0.0f, 1.0f, kEase}},
                            milliseconds(10));
    const Pulled p = pull(v);
    // A voice without tables still runs for its full 10 ms and yields zeros rather than ending
    // early.
    EXPECT_EQ(p.samples.size(), 441u);
    EXPECT_TRUE(std::all_of(p.samples.begin(), p.samples.end(), [](float x) { return x == 0.0f; }));
}

TEST(Voice, BrokenPitchPointDoesNotPoisonTheNote) {
    Sound s = sine_sound();
    WavetableList tables = tables_for(s);
    Voice v =
        Voice::ramped(
            s, {{0.0f, 441.0f, kLinear}, {0.5f, std::nanf(""), kLinear}, {0.6f, 441.0f, kLinear}},
            {{0.0f, 1.0f, kEase}}, milliseconds(100))
            .with_tables(tables);
    const Pulled p = pull(v);
    ASSERT_EQ(p.samples.size(), 4410u);
    // NaN plus anything is NaN, so one bad step added to a running phase would spoil each later
    // sample. Checking the end of the note catches that.
    EXPECT_TRUE(std::isfinite(p.samples.back()));
    // The last 1000 samples hold about ten periods at 441 Hz; more than five crossings prove that
    // the note still sounds.
    EXPECT_GT(upward_crossings(std::span<const float>(p.samples).last(1000)), 5u);
}

// Negative and NaN times become 0 and huge ones the largest count, because converting a double
// that does not fit the integer type is undefined in C++.
TEST(Voice, SecondsConvertWithSaturation) {
    EXPECT_EQ(seconds_to_samples(-1.0), 0u);
    EXPECT_EQ(seconds_to_samples(std::nan("")), 0u);
    EXPECT_EQ(seconds_to_samples(1.0), 44100u);
    EXPECT_EQ(seconds_to_samples(1e300), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace velorin
