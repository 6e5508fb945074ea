// A song at another speed: rendered with its tempo scaled, so it lasts
// 1 / speed as long with every note at its own pitch (measured on the
// rendered audio), its chart's times follow, and a recording goes through
// the time stretcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/analysis/onsets.hpp"
#include "audio/decode/wav_bytes.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "game/chart/build.hpp"
#include "game/import/recording_song.hpp"
#include "game/piano/piano_chart.hpp"
#include "game/practice/bars.hpp"
#include "game/practice/speed.hpp"
#include "store/files.hpp"
#include "support/program_text.hpp"
#include "temp_root.hpp"

namespace velorin {
namespace {

// Four tones a second apart at 120 bpm from 0.5 s on, half a second each, on
// four pitches.
const std::string four_tones = R"(# Songs

## main
tempo 120
length 9
layer Lead

# Layers

## Lead
sine 1 0 1
sine 3 3 1
sine 5 7 1
sine 7 12 1
)";

// The onsets of the tones: the releases' faint ones left out.
std::vector<recording::Onset> tone_onsets(const std::vector<float>& samples) {
    std::vector<recording::Onset> all = recording::detect(samples, 44100, recording::game_min_gap);
    float strongest = 0;
    // The cut-off is relative to the loudest onset, so it does not depend on the mix level. An
    // onset at exactly a tenth of the strongest stays, and an empty list passes through unchanged.
    for (const auto& onset : all) strongest = std::max(strongest, onset.strength);
    std::erase_if(all, [&](const recording::Onset& o) { return o.strength < strongest / 10; });
    return all;
}

// The left channel of the song's offline mix at `speed`.
std::vector<float> rendered_at(float speed) {
    // The program is parsed afresh on each call because scale_speed changes it in place; a shared
    // one would carry the last speed into the next render.
    SongProgram program = program_of(four_tones);
    // The last argument is false here, where the notes are synthesized, and true in the tests
    // below whose song plays a recording.
    scale_speed(program, speed, false);
    SongRenderRequest request;
    request.song = program.entry;
    auto rendered = render_song(program, request);
    EXPECT_TRUE(rendered) << rendered.error().display();
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so this return keeps the failed result from being dereferenced. The caller then sees an
    // empty render.
    if (!rendered) return {};
    // A minute of frames is ample: nine beats at 120 bpm last 4.5 s, and 9 s at half speed.
    auto frames = mix_frames(*rendered, 44100u * 60);
    EXPECT_TRUE(frames);
    const std::vector<float> stereo = mix_song(*rendered, frames.value_or(0));
    std::vector<float> left(stereo.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
    return left;
}

// The Hann-windowed spectrum's magnitude at `hz` over `count` samples from `from`.
double magnitude_at(const std::vector<float>& samples, std::size_t from, std::size_t count,
                    double hz) {
    // This correlates the samples with one cosine and one sine, so hz may lie between the bins of
    // an FFT. The sum is not normalized, so compare magnitudes only over the same count. The
    // caller must keep from + count within the samples, and count above 1.
    double re = 0, im = 0;
    const double step = 2 * std::numbers::pi * hz / 44100.0;
    for (std::size_t i = 0; i < count; ++i) {
        // The window falls to zero at both ends, so cutting the tone mid-cycle does not smear its
        // peak.
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
        const double x = samples[from + i] * window;
        re += x * std::cos(step * i);
        im -= x * std::sin(step * i);
    }
    return std::hypot(re, im);
}

// The spectral peak near `expected` Hz, found to a hundredth of a cent.
double peak_near(const std::vector<float>& samples, std::size_t from, double expected) {
    // 8192 samples are 186 ms, which from the starting points used below stays inside one tone at
    // either speed.
    constexpr std::size_t count = 8192;
    double best = expected;
    // Each pass searches around the last best in steps of width / 50: 1 cent, then 0.04, then
    // 0.002. Each new width is larger than the step before it, so the true peak stays in reach.
    for (double width : {50.0, 2.0, 0.1}) {
        const double centre = best;
        double top = -1;
        for (double cents = -width; cents <= width; cents += width / 50) {
            const double hz = centre * std::exp2(cents / 1200);
            const double m = magnitude_at(samples, from, count, hz);
            // With silence the first candidate wins each pass, so the result drifts about 52 cents
            // flat and fails the one-cent check against the expected pitch.
            if (m > top) {
                top = m;
                best = hz;
            }
        }
    }
    return best;
}

TEST(PracticeSpeed, HalfSpeedLastsTwiceAsLongWithTheSamePitches) {
    const std::vector<float> full = rendered_at(1.0f);
    const std::vector<float> half = rendered_at(0.5f);
    ASSERT_FALSE(full.empty());
    EXPECT_NEAR(static_cast<double>(half.size()) / full.size(), 2.0, 1e-3);

    const auto onsets_full = tone_onsets(full);
    const auto onsets_half = tone_onsets(half);
    // The loops below index four onsets in both lists, so a wrong count has to stop the test here.
    ASSERT_EQ(onsets_full.size(), 4u);
    ASSERT_EQ(onsets_half.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Onsets fall on analysis frames (512 samples, 11.6 ms) of each render.
        EXPECT_NEAR(onsets_half[i].time, 2 * onsets_full[i].time, 0.025) << i;
        // The tones start on beats 1, 3, 5 and 7, and a beat lasts 0.5 s, which gives 0.5, 1.5,
        // 2.5 and 3.5 s.
        EXPECT_NEAR(onsets_full[i].time, i + 0.5f, 0.025) << i;
    }
    // Semitones above 440 Hz, the second number of each sine line in four_tones; 12 gives 880 Hz.
    const double steps[] = {0, 3, 7, 12};
    for (std::size_t i = 0; i < 4; ++i) {
        const double expected = 440.0 * std::exp2(steps[i] / 12);
        // 0.1 s into each tone at 100 %, 0.2 s at 50 %: the same place in the tone.
        const double at_full =
            peak_near(full, static_cast<std::size_t>((i + 0.6) * 44100), expected);
        // Tone i starts at 2 * i + 1 s in the slowed render, so the second tone is read at 3.2 s
        // here and at 1.6 s in the full one.
        const double at_half =
            peak_near(half, static_cast<std::size_t>((2 * i + 1.2) * 44100), expected);
        // Slowing by plain resampling would lower the tones by 1200 cents. This line alone would
        // pass if both renders were off by the same amount; the next one ties them to the written
        // pitch.
        EXPECT_LT(std::abs(1200 * std::log2(at_half / at_full)), 1.0) << i;
        EXPECT_LT(std::abs(1200 * std::log2(at_full / expected)), 1.0) << i;
    }
}

TEST(PracticeSpeed, ChartTimesFollowTheSpeedThroughTempoMapsAndSwing) {
    const std::string text = R"(# Songs

## main
tempo 0 100 linear, 8 160, 16 90
length 24
layer Lead

# Layers

## Lead
swing 0.5 0.3
sine 0 0 0.5
sine 1.5 2 0.5
sine 5 4 1
sine 9.25 7 0.5
sine 13 9 2
sine 20 12 1
)";
    const SongProgram plain = program_of(text);
    // A copy is scaled, since the unscaled program is still needed for both kinds of chart.
    SongProgram slowed = plain;
    scale_speed(slowed, 0.75f, false);
    auto at_full = chart_from_program(plain, "map");
    auto at_75 = chart_from_program(slowed, "map");
    ASSERT_TRUE(at_full) << at_full.error().display();
    ASSERT_TRUE(at_75) << at_75.error().display();
    ASSERT_EQ(at_75->notes.size(), at_full->notes.size());
    // Scaling all tempos by one factor divides all times by it, whatever the tempo curve: a note
    // at 3 s moves to 3 / 0.75 = 4 s.
    for (std::size_t i = 0; i < at_full->notes.size(); ++i)
        EXPECT_NEAR(at_75->notes[i].time, at_full->notes[i].time / 0.75f, 1e-4f) << i;
    EXPECT_NEAR(at_75->length, at_full->length / 0.75f, 1e-3f);
    // The piano chart and the game's own division agree.
    auto piano_full = piano_chart(plain, default_hold_min);
    auto piano_75 = piano_chart(slowed, default_hold_min);
    ASSERT_TRUE(piano_full && piano_75);
    for (std::size_t i = 0; i < piano_full->notes.size(); ++i)
        EXPECT_NEAR(piano_75->notes[i].start, piano_full->notes[i].start / 0.75f, 1e-4f) << i;
    // Two routes to the same times: dividing a finished chart, and building one from the scaled
    // program.
    const Chart divided = chart_at_speed(*at_full, 0.75f);
    for (std::size_t i = 0; i < divided.notes.size(); ++i)
        EXPECT_NEAR(divided.notes[i].time, at_75->notes[i].time, 1e-4f) << i;
}

TEST(PracticeSpeed, ARecordingIsStretchedAndTheJumpsTempoFollows) {
    const std::string text = R"(# Songs

## main
tempo 60
length 4
layer Recording
jump next tempo 90

## next
tempo 80
layer Recording

# Sounds

## recording
sample "take.wav"

# Layers

## Recording
recording 0 0 4
)";
    SongProgram program = program_of(text);
    scale_speed(program, 0.5f, true);
    const Sound* sound = program.resolve_sound("recording");
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->zones.size(), 1u);
    // After scaling, the zone names a Sample instead of the file, and that Sample carries both the
    // file and its stretch.
    EXPECT_FALSE(sound->zones[0].is_file);
    const Sample* sample = program.resolve_sample(sound->zones[0].name);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->file, "take.wav");
    // The stretch is the inverse of the speed: 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(sample->stretch, 2.0f);
    const Song* main = program.resolve_song("main");
    EXPECT_FLOAT_EQ(main->tempo.start_bpm(), 30.0f);
    ASSERT_TRUE(main->jumps[0].tempo);
    // A jump's own tempo has to be halved too, 90 to 45, as does the song it leads to, 80 to 40;
    // otherwise the music would return to full speed after the jump.
    EXPECT_FLOAT_EQ(main->jumps[0].tempo->value, 45.0f);
    EXPECT_FLOAT_EQ(program.resolve_song("next")->tempo.start_bpm(), 40.0f);
}

// The frequency of a steady tone from its rising zero crossings.
double crossing_hz(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    // Each crossing is placed between two samples by a straight line: values of -0.1 and 0.3 cross
    // a quarter of the way along. Testing <= 0 and then > 0 counts a sample of exactly zero once.
    std::vector<double> ups;
    for (std::size_t i = from; i + 1 < to; ++i) {
        if (samples[i] <= 0 && samples[i + 1] > 0)
            ups.push_back(i + -samples[i] / (samples[i + 1] - samples[i]));
    }
    // A result of 0 makes the cents computed by the caller infinite or NaN, and both fail its
    // check.
    if (ups.size() < 3) return 0;
    // n crossings enclose n - 1 periods: 441 of them spanning 44100 samples give 440 Hz.
    return (ups.size() - 1) * 44100.0 / (ups.back() - ups.front());
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F in one suite.
class PracticeRecording : public testing::TempRootTest {};

TEST_F(PracticeRecording, ARecordingAtHalfSpeedIsStretchedToTwiceItsLengthAtItsPitch) {
    // Two seconds of 440 Hz.
    std::vector<float> tone(88200);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
    auto wav = float_wav_bytes(tone, 1, 44100);
    ASSERT_TRUE(wav) << wav.error().display();
    const auto path = root_ / "take.wav";
    ASSERT_TRUE(files::write(path, *wav));
    const auto render = [&](float speed) {
        auto program = recording::program(path, 2.0f);
        EXPECT_TRUE(program) << program.error().display();
        scale_speed(*program, speed, true);
        SongRenderRequest request;
        request.song = program->entry;
        auto rendered = render_song(*program, request);
        EXPECT_TRUE(rendered) << rendered.error().display();
        const std::vector<float> stereo =
            mix_song(*rendered, mix_frames(*rendered, 1u << 24).value_or(0));
        std::vector<float> left(stereo.size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
        return left;
    };
    const std::vector<float> full = render(1.0f);
    const std::vector<float> half = render(0.5f);
    EXPECT_NEAR(static_cast<double>(half.size()) / full.size(), 2.0, 1e-3);
    // The sound lasts the whole song: the stretcher filled all of it.
    double late = 0;
    // For a 4 s render this looks at 3.6 to 3.8 s, leaving out the very end, where a fade would be
    // no fault. The tone's peak is 0.5.
    for (std::size_t i = half.size() * 9 / 10; i < half.size() * 19 / 20; ++i)
        late = std::max(late, static_cast<double>(std::abs(half[i])));
    EXPECT_GT(late, 0.2);
    // Seconds 1 to 3 of the slowed render hold the same part of the tone as 0.5 to 1.5 s of the
    // full one.
    const double hz = crossing_hz(half, 44100, 44100 * 3);
    EXPECT_LT(std::abs(1200 * std::log2(hz / crossing_hz(full, 22050, 66150))), 5.0) << hz;
}

TEST(PracticeSpeed, BarsOfTheSongsOwnTime) {
    // 3/4 at 90 bpm: two seconds a bar; ten beats make four bars, the last cut short.
    const SongProgram program = program_of(
        "# Songs\n\n## main\ntempo 90\nsignature 3 4\nlength 10\nlayer Lead\n\n"
        "# Layers\n\n## Lead\nsine 0 0 1\n");
    auto bars = BarGrid::of(program);
    ASSERT_TRUE(bars) << bars.error().display();
    // Ten beats are three whole bars and one beat, so the count rounds up.
    EXPECT_EQ(bars->count(), 4u);
    // Bars are numbered from 1, so two bars of 2 s come before bar 3.
    EXPECT_DOUBLE_EQ(bars->start_seconds(3, 1.0f), 4.0);
    EXPECT_DOUBLE_EQ(bars->start_seconds(3, 0.5f), 8.0);
    // Bar 4 starts at 6 s and would run to 8 s, but the song ends after 10 beats at 1.5 beats a
    // second, 6.67 s.
    EXPECT_NEAR(bars->end_seconds(4, 1.0f), 10.0 / 1.5, 1e-9);
    EXPECT_EQ(bars->label(3, 1.0f), "bar 3 (0:04)");
    const BarGrid long_song(Tempo::constant(120), 4, 200);
    EXPECT_EQ(long_song.label(17, 1.0f), "bar 17 (0:32)");
    // 44 bars of 2 s come before bar 45: 88 s, shown as 1:28.
    EXPECT_EQ(long_song.label(45, 1.0f), "bar 45 (1:28)");
}

TEST(PracticeSpeed, SpeedsAreReadFromAQuarterToFour) {
    EXPECT_EQ(parse_speed("0.75"), 0.75f);
    EXPECT_EQ(parse_speed("4"), 4.0f);
    EXPECT_EQ(parse_speed("0.25"), 0.25f);
    // Both limits are themselves accepted above. NaN compares false with either limit, so a plain
    // "below or above" test would let it through.
    for (const char* bad : {"0.2", "4.5", "fast", "", "0.5x", "nan", "-1"}) {
        const auto read = parse_speed(bad);
        ASSERT_FALSE(read) << bad;
        EXPECT_EQ(read.error().display(), "speed must be a number from 0.25 to 4") << bad;
    }
}

}  // namespace
}  // namespace velorin
