/*
 * Checks the path from a stored sample to the numbers a note plays: picking a zone by pitch,
 * reading a window of samples at a rate under a volume curve and a loop, and loading files through
 * a cache that applies a sample's edits. The playback tests need no disk: they feed synthetic
 * buffers, often a ramp whose values equal their indices, so an output value tells which position
 * was read. The cache tests write small WAV files into a folder of their own, load them, and
 * compare buffer pointers to tell sharing from copying.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <thread>

#include "audio/sampler/sample_cache.hpp"
#include "audio/sampler/sample_playback.hpp"
#include "audio/sampler/zone.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// The buffer is const behind a shared pointer, so several readers can hold it without copying, and
// comparing two such pointers tests identity, not content.
SharedSamples shared(std::vector<float> x) {
    return std::make_shared<const std::vector<float>>(std::move(x));
}

// Whole numbers up to 2^24 are exact in a float, so ramps of up to 44100 samples can be compared
// with EXPECT_EQ.
std::vector<float> counting(std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(i);
    return x;
}

// The phase is computed in double from the index instead of being summed up, so no rounding error
// builds up along the buffer.
std::vector<float> sine(std::size_t n, double frequency) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<float>(
            std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0));
    }
    return x;
}

// A single point of gain 1 is expected to hold over the whole output, so that tests using it see
// the raw sample values.
const std::vector<WavePoint> unity = {{0.0f, 1.0f, kEase}};

TEST(SampleZones, FirstContainingZoneElseNearestBound) {
    const std::vector<SampleZone> zones = {
        {false, "low", -10.0f, 0.0f}, {false, "mid", 0.0f, 10.0f}, {false, "high", 20.0f, 30.0f}};
    struct Case {
        float pitch;
        std::size_t zone;
    };
    // Pitch 0 lies on the bounds of both low and mid, and the earlier zone wins. In the gap from
    // 10 to 20, pitch 14 is 4 from mid and 6 from high, so mid is taken; 15 is a tie and again
    // goes to the earlier zone; 16 is nearer to high. Pitches beyond either end take the outermost
    // zone.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{5, 1}, Case{14, 1}, Case{15, 1}, Case{16, 2},
                         Case{99, 2}, Case{-50, 0}}) {
        EXPECT_EQ(choose_zone(zones, c.pitch), c.zone) << c.pitch;
    }
    // Without zones there is no nearest one, so the result is empty instead of an index.
    EXPECT_FALSE(choose_zone({}, 0.0f));
}

TEST(SamplePlayback, PlaysTheWindowAtItsRate) {
    const SharedSamples x = shared(counting(10));
    struct Case {
        double rate;
        std::vector<float> out;
    };
    // The length is the window divided by the rate, without rounding up: 10 / 4 = 2.5 gives two
    // samples, and index 8 is not read although it lies in the window. At rate 0.5 positions
    // between samples are interpolated, and the last one, 9.5, repeats 9 because the window has no
    // sample after it to blend with.
    const Case cases[] = {
        {1.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2.0, {0, 2, 4, 6, 8}},
        {3.0, {0, 3, 6}},
        {4.0, {0, 4}},
        {0.5,
         {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f, 8, 8.5f, 9, 9}},
        {100.0, {0}},  // at least one sample
    };
    for (const Case& c : cases) {
        SamplePlayback reader(x, 0, 10, c.rate, unity, 1.0f);
        EXPECT_EQ(reader.length(), c.out.size()) << c.rate;
        EXPECT_EQ(reader.render(), c.out) << c.rate;
    }
    // Unbounded, this rate would ask for 10^13 samples. The limit of 2^-10 makes it 10 * 1024 =
    // 10240.
    EXPECT_EQ(SamplePlayback(x, 0, 10, 1e-12, unity, 1.0f).length(),
              10240u);  // ten octaves down at most
    // The minimum of one sample does not apply to a zero or negative rate or to an empty window:
    // these give no output at all.
    EXPECT_EQ(SamplePlayback(x, 0, 10, 0.0, unity, 1.0f).length(), 0u);
    EXPECT_EQ(SamplePlayback(x, 0, 10, -1.0, unity, 1.0f).length(), 0u);
    EXPECT_EQ(SamplePlayback(x, 5, 5, 1.0, unity, 1.0f).length(), 0u);
}

TEST(SamplePlayback, VolumePointsSpanTheOutput) {
    const SharedSamples x = shared(std::vector<float>(4, 1.0f));
    SamplePlayback reader(x, 0, 4, 1.0, {{0.0f, 1.0f, kLinear}, {1.0f, 0.0f, kLinear}}, 0.5f);
    // Output sample i sits at i / 4 of the curve, so the gains are 1, 0.75, 0.5 and 0.25, each
    // halved by the overall gain. The end point's zero belongs to the position just after the last
    // sample and is not reached.
    EXPECT_EQ(reader.render(), (std::vector<float>{0.5f, 0.375f, 0.25f, 0.125f}));
}

TEST(SamplePlayback, ClipOfATenthOfASecondSkips4410Samples) {
    const std::size_t length = 44100;
    const SampleWindow window = clip_window(length, NoteClip{0.1f, std::nullopt});
    EXPECT_EQ(window, (SampleWindow{4410, 44100}));
    const SharedSamples x = shared(counting(length));
    SamplePlayback reader(x, window.start, window.end, 1.0, unity, 1.0f);
    EXPECT_EQ(reader.length(), 44100u - 4410u);
    EXPECT_EQ(reader.next(), 4410.0f);
}

TEST(SamplePlayback, ClipWindows) {
    EXPECT_EQ(clip_window(100, std::nullopt), (SampleWindow{0, 100}));
    EXPECT_EQ(clip_window(44100, NoteClip{0.1f, 0.2f}), (SampleWindow{4410, 8820}));
    EXPECT_EQ(clip_window(44100, NoteClip{0.2f, 0.1f}).size(), 0u);        // ends before it starts
    // One second is sample 44100, far past a buffer of 100, and the size must still come out as 0.
    EXPECT_EQ(clip_window(100, NoteClip{1.0f, std::nullopt}).size(), 0u);  // starts at the end
    // Loops count only inside the window, relative to its start.
    const SampleWindow w{100, 1000};
    // The window starts at 100, so 200..500 becomes 100..400. The rejected loops start before the
    // window, end one sample past its exclusive end of 1000, and have no length.
    EXPECT_EQ(loop_in_window(LoopRegion{200, 500}, w), (LoopRegion{100, 400}));
    EXPECT_FALSE(loop_in_window(LoopRegion{50, 500}, w));
    EXPECT_FALSE(loop_in_window(LoopRegion{200, 1001}, w));
    EXPECT_FALSE(loop_in_window(LoopRegion{500, 500}, w));
}

TEST(SamplePlayback, NoteReaderUsesLoopsOnlyInsideTheClip) {
    const SharedSamples x = shared(counting(1000));
    const LoopRegion loop{400, 600};
    // No clip: the loop holds the note for 900 samples, then the tail.
    EXPECT_EQ(sample_note_playback(x, loop, std::nullopt, 1.0, unity, 1.0f, 900).length(), 1400u);
    // A clip starting after the loop start ignores the loop and plays through.
    const NoteClip late{0.01f, std::nullopt};  // from sample 441
    // The clip starts at 441, after the loop start of 400, so the loop is dropped. The hold of 900
    // samples then no longer lengthens the note: 1000 - 441 = 559 remain.
    SamplePlayback through = sample_note_playback(x, loop, late, 1.0, unity, 1.0f, 900);
    EXPECT_FALSE(through.looping());
    EXPECT_EQ(through.length(), 559u);
    EXPECT_EQ(through.next(), 441.0f);
    // Clip end before its start: silence.
    EXPECT_EQ(sample_note_playback(x, loop, NoteClip{0.02f, 0.01f}, 1.0, unity, 1.0f, 900).length(),
              0u);
}

// A click shows up as one large difference between neighbours. The range is [from, to), and the
// step into `from` itself is not counted; `to` must not exceed the size.
float largest_step(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float step = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

TEST(SamplePlayback, LoopWrapIsSeamless) {
    // 441 Hz: one period is 100 samples; the loop length of 537 samples is not a
    // whole number of periods, so a plain jump back would click.
    const SharedSamples x = shared(sine(4000, 441.0));
    // The steepest step of a full-level sine, about 0.063 per sample. The crossfaded loop may
    // exceed it by 5 percent at most.
    const float slope = 2.0f * std::numbers::pi_v<float> * 441.0f / 44100.0f;
    SamplePlayback looped(x, 0, 4000, 1.0, unity, 1.0f, LoopRegion{1000, 1537}, 10000);
    const std::vector<float> out = looped.render();
    EXPECT_LE(largest_step(out, 0, 10000), slope * 1.05f);
    // The same loop with no room before its start for a crossfade jumps.
    const SharedSamples shifted = shared(std::vector<float>(x->begin() + 1000, x->end()));
    // Dropping 1000 samples removes ten whole periods, so the buffer starts at phase zero. The
    // jump from sample 536, about 0.77, back to 0 is far above five times the slope, which shows
    // that the measure does detect a hard wrap.
    SamplePlayback hard(shifted, 0, 3000, 1.0, unity, 1.0f, LoopRegion{0, 537}, 10000);
    EXPECT_GT(largest_step(hard.render(), 0, 10000), slope * 5.0f);
}

TEST(SamplePlayback, LoopPlaysTheNoteThenTheTail) {
    const SharedSamples x = shared(counting(1000));
    SamplePlayback reader(x, 0, 1000, 1.0, unity, 1.0f, LoopRegion{400, 600}, 900);
    // Rate*900 = 900 wraps to 500; the tail plays from 500 to the end: 500 more.
    EXPECT_EQ(reader.length(), 1400u);
    const std::vector<float> out = reader.render();
    EXPECT_EQ(out[100], 100.0f);
    EXPECT_EQ(out.back(), 999.0f);
    // Well inside the loop (outside the crossfade) the wrapped position is exact.
    EXPECT_EQ(out[650], 450.0f);
}

class SampleCacheTest : public ::testing::Test {
  protected:
    // Each test gets a folder named after it, emptied before use, so files left by an earlier run
    // cannot satisfy a load.
    void SetUp() override {
        dir_ = fs::path(VELORIN_BINARY_DIR) / "test-audio-sampler" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // The float format keeps values outside -1..1, which the ramps rely on. A failed ASSERT here
    // leaves this helper but not the test that called it.
    void write_wav(const std::string& name, const std::vector<float>& samples) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open((dir_ / name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }

    fs::path dir_;
};

TEST(SampleCachePaths, RelativePathsJoinTheDocumentFolder) {
    EXPECT_EQ(SampleCache::resolve_path("/abs/kick.wav", "/songs"), fs::path("/abs/kick.wav"));
    EXPECT_EQ(SampleCache::resolve_path("drums/kick.wav", "/songs"),
              fs::path("/songs/drums/kick.wav"));
    // Dot segments are folded away, so different spellings of one path resolve to the same result.
    EXPECT_EQ(SampleCache::resolve_path("./drums/../kick.wav", "/songs"),
              fs::path("/songs/kick.wav"));
    EXPECT_EQ(SampleCache::resolve_path("kick.wav", ""), fs::path("kick.wav"));
}

TEST_F(SampleCacheTest, UnchangedSamplesAreSharedAndDecodedOnce) {
    write_wav("a.wav", std::vector<float>(100, 0.5f));
    SampleCache cache;
    Sample plain;
    plain.file = "a.wav";
    const auto first = cache.load(plain, dir_);
    ASSERT_TRUE(first) << first.error().display();
    // The file is not read again, even when it changes on disk.
    write_wav("a.wav", std::vector<float>(10, 0.0f));
    const auto again = cache.load(plain, dir_);
    const auto whole = cache.decoded(dir_ / "a.wav");
    ASSERT_TRUE(again && whole);
    EXPECT_EQ(first->samples, again->samples);
    // A sample without edits hands out the decoded buffer itself, not a copy.
    EXPECT_EQ(first->samples, *whole);
    EXPECT_EQ(first->samples->size(), 100u);
    EXPECT_FALSE(first->loop);
}

// What a song render counts towards its memory limit.
TEST_F(SampleCacheTest, BytesCountEachSharedBufferOnce) {
    write_wav("a.wav", std::vector<float>(1000, 0.5f));
    SampleCache cache;
    EXPECT_EQ(cache.bytes(), 0u);
    Sample plain;
    plain.file = "a.wav";
    ASSERT_TRUE(cache.load(plain, dir_));
    EXPECT_EQ(cache.bytes(), 4000u);  // decoded and prepared are the same buffer
    Sample reversed = plain;
    reversed.reverse = true;
    ASSERT_TRUE(cache.load(reversed, dir_));
    // Reversing needs a second buffer of 1000 floats, 4000 bytes more; the decoded file is not
    // counted again.
    EXPECT_EQ(cache.bytes(), 8000u);
}

TEST_F(SampleCacheTest, StepsApplyInOrder) {
    write_wav("ramp.wav", counting(44100));
    SampleCache cache;
    Sample s;
    s.file = (dir_ / "ramp.wav").string();  // absolute paths ignore the folder
    s.trim = SampleTrim{0.1f, 0.2f};
    s.gain = 2.0f;
    const auto trimmed = cache.load(s, "/nonexistent");
    ASSERT_TRUE(trimmed) << trimmed.error().display();
    // The trim from 0.1 s to 0.2 s keeps samples 4410 up to 8820, exclusive.
    ASSERT_EQ(trimmed->samples->size(), 4410u);
    EXPECT_EQ(trimmed->samples->front(), 2.0f * 4410.0f);

    s.reverse = true;
    s.fade_in = 0.01f;  // 441 samples over what plays first
    s.loop = SampleLoop{0.01f, 0.05f};
    const auto reversed = cache.load(s, "/nonexistent");
    ASSERT_TRUE(reversed);
    const std::vector<float>& r = *reversed->samples;
    EXPECT_EQ(r.front(), 0.0f);  // faded in from silence
    // Reversed, the sample begins with 8819 and runs down to 4410. After 441 samples the fade-in
    // is complete, so only the gain of 2 remains.
    EXPECT_FLOAT_EQ(r[441], 2.0f * (8819.0f - 441.0f));
    EXPECT_EQ(r.back(), 2.0f * 4410.0f);
    // The loop's seconds count from the start of the trimmed and reversed result, not from the
    // file: 0.01 s is 441 and 0.05 s is 2205.
    EXPECT_EQ(reversed->loop, (LoopRegion{441, 2205}));
    // The first entry is still cached with its own settings.
    EXPECT_EQ(cache.load(s, "")->samples, reversed->samples);
}

TEST_F(SampleCacheTest, FadeOutEndsInSilenceAndStretchChangesLength) {
    write_wav("tone.wav", sine(44100, 441.0));
    SampleCache cache;
    Sample s;
    s.file = "tone.wav";
    s.fade_out = 0.5f;
    const auto faded = cache.load(s, dir_);
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->samples->back(), 0.0f);
    EXPECT_NEAR(std::fabs((*faded->samples)[100]), 0.0f, 1e-6f);
    // The fade is taken off again so that the second load differs from the plain file by the
    // stretch alone.
    s.fade_out = 0.0f;
    s.stretch = 2.0f;
    const auto longer = cache.load(s, dir_);
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->samples->size(), 88200u);
}

TEST_F(SampleCacheTest, FailuresNameTheFile) {
    SampleCache cache;
    Sample s;
    s.file = "missing.wav";
    const auto missing = cache.load(s, dir_);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "could not open audio file '" +
                                             (dir_ / "missing.wav").string() +
                                             "': No such file or directory");
    std::ofstream(dir_ / "junk.wav") << "RIFF nonsense";
    s.file = "junk.wav";
    const auto junk = cache.load(s, dir_);
    ASSERT_FALSE(junk);
    // This file exists and opens, so the failure must be of the decode kind. The text after the
    // path is left unchecked.
    EXPECT_EQ(junk.error().kind, PlayerError::Kind::decode);
    EXPECT_TRUE(junk.error().display().starts_with("could not decode audio file '" +
                                                   (dir_ / "junk.wav").string() + "': "));
}

// A bank that knows one entry, "kick". It returns a pointer to its own member, so the bank must
// outlive any use of the result, and a test can edit `sample` in place before loading.
class OneSampleBank : public SoundBank {
  public:
    Sample sample;
    const Sound* find_sound(std::string_view) const override { return nullptr; }
    const Sample* find_sample(std::string_view name) const override {
        return name == "kick" ? &sample : nullptr;
    }
    const std::vector<WavePoint>* find_wave(std::string_view) const override { return nullptr; }
};

TEST_F(SampleCacheTest, ZonesNameFilesOrEntries) {
    write_wav("k.wav", std::vector<float>(50, 0.25f));
    OneSampleBank bank;
    bank.sample.file = "k.wav";
    bank.sample.gain = 2.0f;
    SampleCache cache;
    // The zone's first field tells a file from an entry name. Both zones end at k.wav, but the
    // entry brings its gain, 0.25 * 2 = 0.5, while the file zone plays the raw 0.25.
    const auto entry = cache.load_zone(SampleZone{false, "kick", -1.0f, 1.0f}, bank, dir_);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->samples->front(), 0.5f);
    const auto file = cache.load_zone(SampleZone{true, "k.wav", -1.0f, 1.0f}, bank, dir_);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samples->front(), 0.25f);
    EXPECT_EQ(
        cache.load_zone(SampleZone{false, "snare", -1.0f, 1.0f}, bank, dir_).error().display(),
        "unknown sample 'snare'");
}

TEST_F(SampleCacheTest, WorkersShareOneDecode) {
    write_wav("shared.wav", sine(20000, 300.0));
    SampleCache cache;
    Sample s;
    s.file = "shared.wav";
    std::vector<SharedSamples> got(8);
    {
        // Leaving this scope joins the threads, so `got` is complete before it is compared. It has
        // its full size beforehand and every worker writes its own slot, so the vector needs no
        // lock.
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < got.size(); ++i) {
            workers.emplace_back([&, i] { got[i] = cache.load(s, dir_)->samples; });
        }
    }
    for (const SharedSamples& g : got) EXPECT_EQ(g, got.front());
}

}  // namespace
}  // namespace velorin
