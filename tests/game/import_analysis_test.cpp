/*
 * Checks how recordings on disk are turned into onsets and how the result is kept in a text cache.
 * The first two tests work on the cache text alone, writing and parsing it without files. The
 * others share a fixture that gives each test an empty folder, synthesises recordings there with
 * libsndfile, plants or damages cache files, and calls analyze(). The AnalysisSource it reports,
 * and the bytes left on disk, tell whether a result was decoded anew or taken from the cache. A
 * cache file's name depends on the recording's present size and time, so a recording has to be
 * complete before its cache path is asked for.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "game/import/analysis.hpp"
#include "game/import/onset_cache.hpp"
#include "game/import/recording_song.hpp"
#include "store/files.hpp"

namespace velorin::recording {
namespace {

namespace fs = std::filesystem;

// Opened as binary so that line ends are not translated and whole files can be compared byte for
// byte. A file that cannot be opened reads as an empty string.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders because the cache folder does not exist before something is written
// to it. The stream is a temporary, so the file is flushed and closed when the statement ends and
// the next call sees all of it.
void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Plucked tones every 0.3 s over the given length.
std::vector<float> plucks(double seconds) {
    // The product is truncated to whole samples: 0.5 s gives 22050, 3 s gives 132300.
    std::vector<float> out(static_cast<std::size_t>(seconds * 44100), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Time since the current pluck began. It restarts at 0 every 0.3 s, which makes the decay
        // jump back to full level and gives the detector an attack to find.
        const double t = std::fmod(static_cast<double>(i) / 44100.0, 0.3);
        // 13230 samples are 0.3 s, so the division counts plucks and the pitch cycles through 330,
        // 660 and 990 Hz. Neighbouring plucks therefore differ in pitch as well as in level.
        const double frequency = 330.0 * (1 + (i / 13230) % 3);
        // The peak stays below 0.4, well inside the range of 16-bit PCM, so writing the samples
        // does not clip them.
        out[i] = static_cast<float>(0.4 * std::exp(-t * 12.0) *
                                    std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return out;
}

// Fixture whose folder is named after the running test, so tests do not see each other's
// recordings or caches. Nothing is deleted afterwards: the files stay until the same test runs
// again.
class Analyze : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(VELORIN_BINARY_DIR) / "test-game-import-analysis" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run go first, since an old cache file could otherwise answer an
        // analysis that the test expects to be decoded.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // Writes mono samples with libsndfile; `repeat` writes them that many times.
    fs::path write(const std::string& name, const std::vector<float>& samples,
                   int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int rate = 44100,
                   std::size_t repeat = 1) {
        const fs::path path = dir_ / name;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        // A helper that returns a value cannot use ASSERT, so the failure is recorded above and
        // the path is returned without touching the null handle.
        if (file == nullptr) return path;
        // Repeating one short block makes a long file without holding all its samples in memory:
        // 3601 blocks of 8000 samples at 8000 Hz last 3601 s.
        for (std::size_t i = 0; i < repeat; ++i) {
            sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        }
        // Closing completes the header and fixes the file's size, which goes into the cache name.
        sf_close(file);
        return path;
    }
    fs::path wav(const std::string& name, const std::vector<float>& samples) {
        return write(name, samples);
    }

    fs::path cache() const { return dir_ / "onset-cache"; }
    // The path is worked out afresh at each call. Once a recording is rewritten it names a
    // different file, so a test that needs the old name has to save it first.
    fs::path cache_file(const fs::path& recording) const {
        return cache() / cache_file_name(recording);
    }

    fs::path dir_;
};

// Flattens an analysis into raw bit patterns: the length first, then three words per onset.
// Comparing these tells -0.0 from 0.0, which == on floats does not, and a different number of
// onsets shows as a different size.
std::vector<std::uint32_t> bits(const Analysis& analysis) {
    std::vector<std::uint32_t> out{std::bit_cast<std::uint32_t>(analysis.length)};
    for (const Onset& onset : analysis.onsets) {
        out.push_back(std::bit_cast<std::uint32_t>(onset.time));
        out.push_back(std::bit_cast<std::uint32_t>(onset.pitch));
        out.push_back(std::bit_cast<std::uint32_t>(onset.strength));
    }
    return out;
}

TEST(OnsetCache, TextReadsBackBitIdentical) {
    // Values that lose bits if printed with too few digits: the float just above 1, a computed
    // logarithm, negative zero, the smallest denormal and the largest finite float.
    const Analysis awkward{301.7312f,
                           {{0.1f, -9.000001f, 123.456789f},
                            {std::nextafter(1.0f, 2.0f), 12.0f * std::log2(331.0f / 440.0f), 1e-7f},
                            {3.3333333f, -0.0f, std::numeric_limits<float>::denorm_min()},
                            {1234.5677f, 38.99999f, std::numeric_limits<float>::max()}}};
    const std::string text = cache_text(awkward);
    // Numbers are written with just enough digits to read back as the same float, so 123.456789f
    // appears as 123.45679.
    EXPECT_TRUE(text.starts_with("onsets 1\nlength 301.7312\n0.1 -9.000001 123.45679\n")) << text;
    const auto back = parse_cache(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(bits(*back), bits(awkward));
}

TEST(OnsetCache, RefusesAnythingButTheExactLayout) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Each text departs from the accepted form: a version line, a length line, then lines of three
    // numbers separated by single spaces. The list covers the header, the number of fields, the
    // spacing and the values.
    const Case cases[] = {
        {"empty", ""},
        {"another version", "onsets 2\nlength 1\n"},
        {"no length line", "onsets 1\n"},
        {"a length that is a word", "onsets 1\nlength long\n"},
        {"a negative length", "onsets 1\nlength -1\n"},
        {"a length that is not finite", "onsets 1\nlength inf\n"},
        {"two numbers", "onsets 1\nlength 1\n0.5 2\n"},
        {"four numbers", "onsets 1\nlength 1\n0.5 2 3 4\n"},
        {"two spaces", "onsets 1\nlength 1\n0.5  2 3\n"},
        {"a trailing space", "onsets 1\nlength 1\n0.5 2 3 \n"},
        {"a stray word", "onsets 1\nlength 1\n0.5 2 x\n"},
        {"an empty line", "onsets 1\nlength 1\n\n0.5 2 3\n"},
        {"a number that is not a number", "onsets 1\nlength 1\nnan 2 3\n"},
        {"the last line cut short", "onsets 1\nlength 1\n0.5 2 3\n0.7 2"},
        {"not UTF-8", "onsets 1\nlength 1\n0.5 2 3\n\xff\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_cache(c.text)) << c.name;
    // Windows line ends are the one variation allowed.
    const auto windows = parse_cache("onsets 1\r\nlength 2.5\r\n0.5 2 3\r\n");
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows, (Analysis{2.5f, {{0.5f, 2.0f, 3.0f}}}));
    // Zero is the smallest valid length, next to the refused -1, and a cache with no onsets is
    // still a valid answer.
    EXPECT_EQ(parse_cache("onsets 1\nlength 0\n"), (Analysis{0.0f, {}}));
}

TEST_F(Analyze, CacheFileIsNamedByFileSizeAndTime) {
    const fs::path recording = wav("Tune.wav", plucks(0.5));
    const auto size = fs::file_size(recording);
    // Pins the modification time so that the expected name can be written out; it appears in the
    // name as whole seconds since the Unix epoch.
    fs::last_write_time(recording, std::chrono::file_clock::from_sys(
                                       std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
    EXPECT_EQ(cache_file_name(recording), fmt::format("Tune.wav-{}-1700000000.onsets", size));
    // A file that does not exist gets 0 for both size and time instead of an error.
    EXPECT_EQ(cache_file_name(dir_ / "missing.ogg"), "missing.ogg-0-0.onsets");
    // A name that is not valid UTF-8 is replaced by "audio", and so is the empty name of an empty
    // path below.
    EXPECT_EQ(cache_file_name(dir_ / "bad\xff.wav"), "audio-0-0.onsets");
    EXPECT_EQ(cache_file_name(""), "audio-0-0.onsets");
}

TEST_F(Analyze, LongNamesAreCachedUnderANameThatFits) {
    // Two names of 250 bytes that differ only near their end, one of them
    // with a two-byte character across where the name is cut.
    const std::string start = std::string(200, 'a') + "\u00e9" + std::string(38, 'b');
    const fs::path first = wav(start + "1.wav", plucks(0.5));
    const fs::path second = wav(start + "2.wav", plucks(0.5));
    const std::string first_name = cache_file_name(first);
    const std::string second_name = cache_file_name(second);
    // Both recordings hold the same samples and may be written within the same second, so size and
    // time cannot tell them apart. Simply cutting the names would give both the same cache file.
    EXPECT_NE(first_name, second_name);
    for (const std::string& name : {first_name, second_name}) {
        EXPECT_LE(name.size() + 4, 255u) << name;  // with the temporary ".tmp"
        // The size of the first recording serves for both names, because the two files are equally
        // long.
        EXPECT_NE(name.find(fmt::format("-{}-", fs::file_size(first))), std::string::npos) << name;
        EXPECT_TRUE(name.ends_with(".onsets")) << name;
        EXPECT_TRUE(name.starts_with(std::string(200, 'a'))) << name;
        // Fails if the cut leaves half of the two-byte character behind.
        EXPECT_TRUE(files::is_utf8(name)) << name;
    }
    AnalysisSource source = AnalysisSource::Decoded;
    ASSERT_TRUE(analyze(first, cache(), &source));
    // The second call can only be served if the first really created a file under the shortened
    // name.
    ASSERT_TRUE(analyze(first, cache(), &source));
    EXPECT_EQ(source, AnalysisSource::Cache);
    // Names that fit keep their plain form.
    EXPECT_EQ(cache_file_name(dir_ / (std::string(200, 'c') + ".wav")),
              std::string(200, 'c') + ".wav-0-0.onsets");
}

TEST_F(Analyze, SecondAnalysisIsServedFromTheCacheBitForBit) {
    const fs::path recording = wav("plucks.wav", plucks(3.0));
    // Starts as the opposite of what is expected, so the check below passes only if analyze() sets
    // it.
    AnalysisSource source = AnalysisSource::Cache;
    const auto first = analyze(recording, cache(), &source);
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_EQ(source, AnalysisSource::Decoded);
    EXPECT_EQ(first->length, 3.0f);
    // Plucks start at 0, 0.3 and so on up to 2.7 s, ten in all; the bound leaves room for two to
    // go unnoticed.
    EXPECT_GE(first->onsets.size(), 8u);
    // The file holds exactly what cache_text() gives, with nothing added around it.
    EXPECT_EQ(read_all(cache_file(recording)), cache_text(*first));

    const auto second = analyze(recording, cache(), &source);
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(source, AnalysisSource::Cache);
    EXPECT_EQ(bits(*second), bits(*first));
    // Without a cache folder nothing is read or written.
    const auto plain = analyze(recording, std::nullopt, &source);
    ASSERT_TRUE(plain);
    EXPECT_EQ(source, AnalysisSource::Decoded);
    // Decoding again gives the same bits, so a cached and a fresh result can stand in for each
    // other.
    EXPECT_EQ(bits(*plain), bits(*first));
}

TEST_F(Analyze, AWholeCacheFileThatFitsTheRecordingIsBelievedAsItIs) {
    const fs::path recording = wav("short.wav", plucks(1.0));
    // No analysis of this recording would give exactly these values, so finding them in the result
    // proves that they were read from the file. The length is 2 ms off the true 1 s, which is
    // within the tolerance.
    put(cache_file(recording), "onsets 1\nlength 1.002\n0.5 7 1.25\n");
    AnalysisSource source = AnalysisSource::Decoded;
    const auto analysis = analyze(recording, cache(), &source);
    ASSERT_TRUE(analysis) << analysis.error().display();
    EXPECT_EQ(source, AnalysisSource::Cache);
    EXPECT_EQ(*analysis, (Analysis{1.002f, {{0.5f, 7.0f, 1.25f}}}));
}

// A cache that could not be the analysis of its recording is recomputed and
// replaced without a word, as a damaged one is.
TEST_F(Analyze, ACacheThatDoesNotFitItsRecordingIsRecomputed) {
    const fs::path recording = wav("plucks.wav", plucks(2.0));
    // The reference is computed without a cache folder, so no planted file can influence it.
    const auto fresh = analyze(recording, std::nullopt);
    ASSERT_TRUE(fresh);
    std::string at_zero = "onsets 1\nlength 2\n";
    for (int i = 0; i < 300; ++i) at_zero += "0 1 1\n";
    std::string dense = "onsets 1\nlength 2\n";
    // The last of the 202 onsets falls at 201 * 0.0099 = 1.9899 s. The times are in order and
    // within the length, so only their density is wrong.
    for (int i = 0; i < 202; ++i) dense += fmt::format("{} 1 1\n", i * 0.0099);
    struct Case {
        std::string_view name;
        std::string text;
    };
    // The recording lasts 2 s. Every text but those with "inf" or "nan" has readable numbers in
    // the right layout, so it has to be refused by comparing it with the recording or its times
    // with each other.
    const Case cases[] = {
        {"a length far beyond the recording", "onsets 1\nlength 1e38\n0.5 7 1.25\n"},
        {"a length 10 ms off", "onsets 1\nlength 2.01\n0.5 7 1.25\n"},
        {"a length that is not finite", "onsets 1\nlength inf\n0.5 7 1.25\n"},
        {"onsets piled at time 0", at_zero},
        {"more than one onset per 10 ms", dense},
        {"a negative time", "onsets 1\nlength 2\n-0.5 7 1.25\n"},
        {"times out of order", "onsets 1\nlength 2\n1.0 7 1.25\n0.5 7 1.25\n"},
        {"a time past the length", "onsets 1\nlength 2\n0.5 7 1.25\n2.5 7 1.25\n"},
        {"a time that is not finite", "onsets 1\nlength 2\nnan 7 1.25\n"},
    };
    for (const Case& c : cases) {
        // Planted again in each round, because the round before has left a good cache in this
        // place.
        put(cache_file(recording), c.text);
        AnalysisSource source = AnalysisSource::Cache;
        ::testing::internal::CaptureStderr();
        const auto analysis = analyze(recording, cache(), &source);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        ASSERT_TRUE(analysis) << analysis.error().display();
        EXPECT_EQ(source, AnalysisSource::Decoded) << c.name;
        EXPECT_EQ(*analysis, *fresh) << c.name;
        EXPECT_EQ(read_all(cache_file(recording)), cache_text(*fresh)) << c.name;
    }
    // The edges of the rules fit: a length just inside the tolerance, onsets
    // at 0 and at the very end, exactly one per 10 ms.
    std::string edges = "onsets 1\nlength 2.004\n";
    for (int i = 0; i < 200; ++i) edges += fmt::format("{} 1 1\n", i * 0.01);
    // The loop ends at 199 * 0.01 = 1.99 s, so this is the 201st onset. It is written with the
    // same digits as the length and therefore equals it exactly.
    edges += "2.004 1 1\n";
    put(cache_file(recording), edges);
    AnalysisSource source = AnalysisSource::Decoded;
    ASSERT_TRUE(analyze(recording, cache(), &source));
    EXPECT_EQ(source, AnalysisSource::Cache);
}

// A cache file over its size limit is not read at all; one that is a link
// elsewhere is replaced by the new cache, its target left alone.
TEST_F(Analyze, AnOversizedOrLinkedCacheIsReplacedNotFollowed) {
    const fs::path recording = wav("plucks.wav", plucks(1.0));
    const auto fresh = analyze(recording, std::nullopt);
    ASSERT_TRUE(fresh);
    put(cache_file(recording), "onsets 1\nlength 1\n");
    // Growing the file pads it with zero bytes to one byte more than the limit.
    fs::resize_file(cache_file(recording), max_cache_bytes + 1);
    AnalysisSource source = AnalysisSource::Cache;
    ASSERT_TRUE(analyze(recording, cache(), &source));
    EXPECT_EQ(source, AnalysisSource::Decoded);
    EXPECT_EQ(read_all(cache_file(recording)), cache_text(*fresh));

    put(dir_ / "elsewhere.txt", "not a cache");
    fs::remove(cache_file(recording));
    fs::create_symlink(dir_ / "elsewhere.txt", cache_file(recording));
    ASSERT_TRUE(analyze(recording, cache(), &source));
    EXPECT_EQ(source, AnalysisSource::Decoded);
    // is_symlink looks at the link itself, not at its target, so this shows that an ordinary file
    // has taken the link's place.
    EXPECT_FALSE(fs::is_symlink(cache_file(recording)));
    EXPECT_EQ(read_all(cache_file(recording)), cache_text(*fresh));
    EXPECT_EQ(read_all(dir_ / "elsewhere.txt"), "not a cache");
}

TEST_F(Analyze, DamagedOrOutdatedCacheFilesAreRecomputedAndOverwritten) {
    const fs::path recording = wav("plucks.wav", plucks(2.0));
    const auto fresh = analyze(recording, std::nullopt);
    ASSERT_TRUE(fresh);
    const std::string expected = cache_text(*fresh);
    // Most of these claim a length of 42 s for a recording of 2 s, so values wrongly taken from
    // one of them would stand out in the result.
    const char* damaged[] = {
        "onsets 2\nlength 42\n0.5 7 1.25\n",
        "onsets 1\nlength 42\n0.5 7",
        "",
        "onsets 1\nlength 42\n0.5 seven 1.25\n",
        "\x89PNG\r\n",
    };
    for (const char* text : damaged) {
        put(cache_file(recording), text);
        AnalysisSource source = AnalysisSource::Cache;
        const auto analysis = analyze(recording, cache(), &source);
        ASSERT_TRUE(analysis) << analysis.error().display();
        EXPECT_EQ(source, AnalysisSource::Decoded) << text;
        EXPECT_EQ(*analysis, *fresh) << text;
        EXPECT_EQ(read_all(cache_file(recording)), expected) << text;
    }
    // A folder in the cache file's place cannot be read or replaced.
    fs::remove(cache_file(recording));
    // The inner folder keeps the outer one from being empty, so it can neither be overwritten by a
    // file nor removed by a plain remove.
    fs::create_directories(cache_file(recording) / "inside");
    ::testing::internal::CaptureStderr();
    const auto analysis = analyze(recording, cache());
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(analysis);
    EXPECT_EQ(*analysis, *fresh);
    // Only the start of the message is compared, since the reason after the colon depends on the
    // system.
    EXPECT_TRUE(said.starts_with(fmt::format("Could not cache onsets in {}: ", cache().string())))
        << said;
}

TEST_F(Analyze, AnUnwritableCacheStillGivesTheAnalysis) {
    const fs::path recording = wav("plucks.wav", plucks(1.0));
    // A file where a parent folder should be stops the cache folder from being created whatever
    // rights the user has, which taking away write permission would not do for root.
    put(dir_ / "blocked", "a file where the cache folder should be");
    ::testing::internal::CaptureStderr();
    const auto analysis = analyze(recording, dir_ / "blocked" / "onset-cache");
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(analysis) << analysis.error().display();
    EXPECT_EQ(analysis->length, 1.0f);
    EXPECT_TRUE(said.starts_with(
        fmt::format("Could not cache onsets in {}: ", (dir_ / "blocked" / "onset-cache").string())))
        << said;
    EXPECT_TRUE(said.ends_with("\n"));
    // The first newline is also the last character, so the warning is exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(Analyze, EditingTheRecordingGivesItANewCacheFile) {
    const fs::path recording = wav("tune.wav", plucks(1.0));
    ASSERT_TRUE(analyze(recording, cache()));
    const std::string before = cache_file_name(recording);
    // Writes to the same path. Half a second more adds 44100 bytes, so the size changes the cache
    // name even if both writes fall within the same second.
    wav("tune.wav", plucks(1.5));
    const auto analysis = analyze(recording, cache());
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->length, 1.5f);
    EXPECT_NE(cache_file_name(recording), before);
}

TEST_F(Analyze, RecordingsBecomeSongsOfTheirLength) {
    struct Case {
        double seconds;
        float song;
    };
    // The second case shows the lower bound: a take of 0.4 s still becomes a song of 1 s.
    for (const Case c : {Case{1.5, 1.5f}, Case{0.4, 1.0f}}) {
        const fs::path take = wav(fmt::format("take-{}.wav", c.seconds), plucks(c.seconds));
        const auto analysis = analyze(take, cache());
        ASSERT_TRUE(analysis) << analysis.error().display();
        const auto song = program(take, analysis->length);
        ASSERT_TRUE(song) << song.error().display();
        EXPECT_EQ(song->song_length("recording"), c.song) << c.seconds;
        const Chart made = chart(analysis->onsets, "take", analysis->length);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same number. Times are then compared exactly, so the chart may not round or shift them.
        ASSERT_EQ(made.notes.size(), analysis->onsets.size());
        for (std::size_t i = 0; i < made.notes.size(); ++i)
            EXPECT_EQ(made.notes[i].time, analysis->onsets[i].time);
    }
}

TEST_F(Analyze, BadRecordingsGiveAnErrorOrNoOnsets) {
    const std::string wav_bytes = read_all(wav("whole.wav", plucks(2.0)));
    const std::string ogg_bytes =
        read_all(write("whole.ogg", plucks(2.0), SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    put(dir_ / "empty.ogg", "");
    put(dir_ / "empty.wav", "");
    put(dir_ / "text.mp3", "# Songs\n\n## main\ntempo 120\n");
    put(dir_ / "text.flac", "fLaC but not really a stream of frames at all");
    constexpr char ogg_text[] = "OggS\0\0\0 garbage after the capture pattern";
    // The length is passed because the text contains zero bytes, at the first of which a plain C
    // string would end. The 1 leaves out the terminator.
    put(dir_ / "text.ogg", std::string(ogg_text, sizeof ogg_text - 1));
    // 40 bytes end inside the usual 44-byte header, before any sample.
    put(dir_ / "header.wav", wav_bytes.substr(0, 40));
    // The extra byte makes the cut fall in the middle of a 16-bit sample. About half of the 2 s
    // remains, hence the expected length of 1 s.
    put(dir_ / "cut.wav", wav_bytes.substr(0, wav_bytes.size() / 2 + 1));
    put(dir_ / "cut.ogg", ogg_bytes.substr(0, ogg_bytes.size() / 2));
    wav("one.wav", {0.5f});
    write("silent.flac", std::vector<float>(3 * 44100, 0.0f), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    write("dc.wav", std::vector<float>(44100, 0.25f), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // An hour and a second at a low rate: small on disk, but past the limit.
    write("long.wav", std::vector<float>(8000, 0.0f), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 3601);

    // Either is for files where the outcome depends on how much the decoder forgives; those may
    // fail or succeed, but a failure has to meet the same rules as any other.
    enum class Outcome { Fails, NoOnsets, Onsets, Either };
    struct Case {
        const char* file;
        Outcome outcome;
        float length;  // when it does not fail
    };
    const Case cases[] = {
        {"empty.ogg", Outcome::Fails, 0},
        {"empty.wav", Outcome::Fails, 0},
        {"text.mp3", Outcome::Fails, 0},
        {"text.flac", Outcome::Fails, 0},
        {"text.ogg", Outcome::Fails, 0},
        {"missing.wav", Outcome::Fails, 0},
        {"long.wav", Outcome::Fails, 0},
        {"header.wav", Outcome::Either, 0},
        {"cut.ogg", Outcome::Either, 0},
        {"cut.wav", Outcome::Onsets, 1.0f},
        {"one.wav", Outcome::NoOnsets, 1.0f / 44100},
        {"silent.flac", Outcome::NoOnsets, 3},
        {"dc.wav", Outcome::NoOnsets, 1},
    };
    for (const Case& c : cases) {
        const auto analysis = analyze(dir_ / c.file, cache());
        if (!analysis) {
            EXPECT_TRUE(c.outcome == Outcome::Fails || c.outcome == Outcome::Either)
                << c.file << ": " << analysis.error().display();
            // An error needs a text, on a single line, and must leave no cache file behind that a
            // later call could take for a result.
            EXPECT_FALSE(analysis.error().display().empty()) << c.file;
            EXPECT_EQ(analysis.error().display().find('\n'), std::string::npos) << c.file;
            EXPECT_FALSE(fs::exists(cache_file(dir_ / c.file))) << c.file;
            continue;
        }
        EXPECT_NE(c.outcome, Outcome::Fails) << c.file;
        if (c.outcome == Outcome::Either) continue;
        EXPECT_NEAR(analysis->length, c.length, 1e-3) << c.file;
        EXPECT_EQ(analysis->onsets.empty(), c.outcome == Outcome::NoOnsets) << c.file;
    }
}

}  // namespace
}  // namespace velorin::recording
