/*
 * Decodes sound files and byte buffers to mono samples at 44100 a second and checks the samples,
 * the lengths, the limits and the wording of failures. Most tests write a real file with
 * libsndfile into a folder of their own, sometimes damage it, and decode it by path or from
 * memory. The whole decode then serves as the reference for the streamed one, and the library's
 * own reading as the reference for MP3. Failures carry a kind, open or decode, and a message that
 * is expected to fit on one line. The last tests need no files: they check how MPEG data is
 * recognised and how rates are converted.
 */
#include "audio/decode/decode.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decode/mpeg_stream.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

class Decode : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named after the running test, so tests do not overwrite each other's
        // files.
        dir_ = fs::path(VELORIN_BINARY_DIR) / "test-audio-decode" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, as nothing is removed after a test. Without this mkfifo
        // would fail on the pipe that already exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // Writes interleaved frames with libsndfile; returns the path.
    fs::path write(const std::string& name, int format, int rate, int channels,
                   const std::vector<float>& frames) {
        const fs::path path = dir_ / name;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        // With no handle there is nothing to write; the failure is already recorded, and the
        // caller's decode then reports it too.
        if (file == nullptr) return path;
        // The library counts frames, not samples: 1000 values in two channels are 500 frames.
        sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
        // Closing completes the header and the data, so the file can be read once this function
        // returns.
        sf_close(file);
        return path;
    }

    fs::path dir_;
};

// Rises from 0 to 0.495 in steps of 0.005 and starts again after 100 samples, well inside full
// scale, so nothing is clipped.
std::vector<float> ramp(std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 100) / 200.0f;
    return x;
}

TEST_F(Decode, MonoWavAt44100IsTakenAsItIs) {
    const std::vector<float> samples = ramp(1000);
    // Float WAV stores these values exactly, which is why the comparison below can demand
    // equality; 16-bit samples would be rounded.
    const fs::path path = write("mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, samples);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded) << decoded.error().display();
    EXPECT_EQ(*decoded, samples);
}

TEST_F(Decode, StereoIsMixedToMono) {
    std::vector<float> frames;
    for (int i = 0; i < 500; ++i) {
        frames.push_back(0.5f);
        frames.push_back(-0.25f);
    }
    const fs::path path = write("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 500u);
    // The channels are averaged: (0.5 - 0.25) / 2 = 0.125. The tolerance leaves room for 16-bit
    // rounding, whose step is about 0.00003.
    EXPECT_NEAR((*decoded)[250], 0.125f, 1e-4f);
}

TEST_F(Decode, OtherRatesAreConverted) {
    std::vector<float> sine(22050);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 *
                                                     static_cast<double>(i) / 22050.0));
    }
    const fs::path path = write("low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, sine);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded) << decoded.error().display();
    // One second at 22050 becomes one second at 44100, so the sample count doubles, give or take
    // the ends.
    EXPECT_NEAR(static_cast<double>(decoded->size()), 44100.0, 2.0);
    // The pitch is kept: 441 Hz is 100 samples per period at the new rate.
    std::size_t crossings = 0;
    // Counts the rises through zero, one for each period. About 10000 samples at 100 per period
    // make 100 of them; the first 1000 samples are left out so that the start of the conversion
    // does not count.
    for (std::size_t i = 1001; i < 11000; ++i)
        crossings += (*decoded)[i - 1] < 0.0f && (*decoded)[i] >= 0.0f;
    EXPECT_NEAR(static_cast<double>(crossings), 100.0, 1.0);
}

TEST_F(Decode, OggVorbisDecodes) {
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 *
                                                     static_cast<double>(i) / 44100.0));
    }
    const fs::path path = write("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, sine);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded) << decoded.error().display();
    // Vorbis does not keep the samples exactly, so the length is compared and not the values.
    EXPECT_NEAR(static_cast<double>(decoded->size()), 44100.0, 1.0);
}

TEST_F(Decode, DamagedOggVorbisIsRefusedOnOneLineOrKeepsWhatIsThere) {
    // The Vorbis library keeps a block of its own for a stream whose headers
    // it could not finish reading; the sanitizer suite suppresses that leak
    // (tests/lsan.supp), and these files exercise the suppression.
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(0.06 * static_cast<double>(i)));
    const fs::path path = write("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, sine);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> whole((std::istreambuf_iterator<char>(in)), {});
    // The cases below cut at byte 300 and overwrite up to byte 4000, so a smaller file would be
    // indexed past its end.
    ASSERT_GT(whole.size(), 4000u);
    struct Case {
        const char* damage;
        std::vector<char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut in its headers", {whole.begin(), whole.begin() + 300}});
    cases.push_back({"cut in half", {whole.begin(), whole.begin() + whole.size() / 2}});
    std::vector<char> flipped = whole;
    // The first 60 bytes stay, so the data still begins like an Ogg file. From there one byte in
    // seven is changed, and the XOR with a value other than zero makes sure that it really
    // differs.
    for (std::size_t i = 60; i < 4000; i += 7) flipped[i] ^= 0x33;
    cases.push_back({"headers overwritten", flipped});
    for (const Case& c : cases) {
        const auto decoded = decode_bytes(std::as_bytes(std::span(c.bytes)));
        // Either result will do, as it depends on what the library can still use: samples, but no
        // more than were written, or a message of one line.
        if (decoded) {
            EXPECT_LE(decoded->size(), sine.size()) << c.damage;
        } else {
            EXPECT_FALSE(decoded.error().display().empty()) << c.damage;
            EXPECT_EQ(decoded.error().display().find('\n'), std::string::npos) << c.damage;
        }
    }
}

TEST_F(Decode, Mp3Decodes) {
    std::vector<float> sine(4410);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 *
                                                     static_cast<double>(i) / 44100.0));
    }
    const fs::path path =
        write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, sine);
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded) << decoded.error().display();
    // Encoder padding may add a frame or so of silence.
    EXPECT_GE(decoded->size(), 4410u);
    // 2304 samples are two layer III frames of 1152.
    EXPECT_LE(decoded->size(), 4410u + 2304u);
}

// The length a header gives, without decoding, is what decoding gives (to
// within a millisecond); an MPEG stream, a FIFO and a file that is no audio
// give none.
TEST_F(Decode, HeaderSecondsAgreeWithTheDecodedLength) {
    // The same 44100 samples last 1 s at 44100, 2 s at 22050 and about 0.919 s at 48000, so a
    // length worked out with a fixed rate would fail.
    const std::vector<float> tone(44100, 0.25f);
    struct Case {
        std::string_view name;
        int format;
        int rate;
    };
    const Case cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        {"low.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
    };
    for (const Case& c : cases) {
        const fs::path path = write(std::string(c.name), c.format, c.rate, 1, tone);
        const auto seconds = header_seconds(path);
        ASSERT_TRUE(seconds) << c.name;
        const auto decoded = decode(path);
        ASSERT_TRUE(decoded) << c.name;
        // Decoded samples are at 44100 a second whatever the file's rate, so dividing by it gives
        // the seconds.
        EXPECT_NEAR(*seconds, static_cast<double>(decoded->size()) / 44100.0, 0.001) << c.name;
    }
    EXPECT_FALSE(header_seconds(
        write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, tone)));
    ASSERT_EQ(::mkfifo((dir_ / "pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(header_seconds(dir_ / "pipe.wav"));
    std::ofstream(dir_ / "text.wav") << "not audio";
    EXPECT_FALSE(header_seconds(dir_ / "text.wav"));
    // A file that is not there gives no length either, the same answer as for one that is no
    // audio.
    EXPECT_FALSE(header_seconds(dir_ / "missing.wav"));
}

TEST_F(Decode, ImplausibleRatesAreRefused) {
    // The file itself is well formed; it is refused for its rate alone, and the message names that
    // rate.
    const fs::path path = write("slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 500, 1, ramp(100));
    const auto decoded = decode(path);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().display(), "unsupported sample rate 500");
}

TEST_F(Decode, MissingFileIsAnOpenError) {
    const auto decoded = decode(dir_ / "absent.wav");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
    // This is the system's own text for the failed open, passed on as it is.
    EXPECT_EQ(decoded.error().display(), "No such file or directory");
}

TEST_F(Decode, DirectoryIsAnOpenError) {
    const auto decoded = decode(dir_);
    ASSERT_FALSE(decoded);
    // Opening a directory for reading succeeds on Linux, so the error has to come from a check of
    // its own or from the first read, yet it still counts as an open error.
    EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
    EXPECT_EQ(decoded.error().display(), "Is a directory");
}

TEST_F(Decode, DevicesAndPipesAreNotRead) {
    // A FIFO with no writer would block an ordinary open for ever.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.wav").c_str(), 0600), 0);
    // /dev/zero would open at once but never end, so it too must be refused before its contents
    // are read.
    for (const fs::path& path : {fs::path("/dev/zero"), dir_ / "pipe.wav"}) {
        const auto decoded = decode(path);
        ASSERT_FALSE(decoded) << path;
        EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
        EXPECT_EQ(decoded.error().display(), "not a regular file");
    }
}

TEST_F(Decode, GarbageIsADecodeErrorOnOneLine) {
    // The line break inside the data must not find its way into the message, which is searched for
    // one below.
    const std::string junk = "this is not audio\nat all\n";
    const auto decoded = decode_bytes(std::as_bytes(std::span(junk)));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, DecodeError::Kind::decode);
    EXPECT_FALSE(decoded.error().display().empty());
    EXPECT_EQ(decoded.error().display().find('\n'), std::string::npos);
    // Empty input is an error, not a recording of length zero.
    EXPECT_FALSE(decode_bytes({}));
}

TEST_F(Decode, DamagedFilesAreDescribedInOurWords) {
    // Ten seconds, so that a FLAC cut in half breaks off some seconds in and the message has a
    // position to tell.
    std::vector<float> tone(441000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(0.06 * static_cast<double>(i)));
    const auto bytes_of = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
    };
    std::vector<char> no_rate =
        bytes_of(write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, tone));
    // Four zero bytes make the rate 0 while the rest of the header stays as written.
    std::fill(no_rate.begin() + 24, no_rate.begin() + 28, '\0');  // the header's sample rate
    std::vector<char> cut_flac =
        bytes_of(write("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, tone));
    cut_flac.resize(cut_flac.size() / 2);
    const std::string text = "plain words, not audio\n";
    struct Case {
        const char* file;
        std::vector<char> bytes;
        std::string says;
    };
    const Case cases[] = {
        {"a WAV of sample rate 0", no_rate, "the file's header is damaged or incomplete"},
        {"a FLAC cut in half", cut_flac, "the audio is damaged or cut short after 0:0"},
        {"text", {text.begin(), text.end()}, "not audio in a format the game reads"},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_bytes(std::as_bytes(std::span(c.bytes)));
        ASSERT_FALSE(decoded) << c.file;
        // Just the beginning is compared, because the second at which the cut FLAC breaks off
        // depends on how it was compressed; the expected text ends in the middle of the time.
        EXPECT_TRUE(decoded.error().display().starts_with(c.says))
            << c.file << ": " << decoded.error().display();
    }
}

TEST_F(Decode, TruncatedWavKeepsWhatIsThere) {
    const fs::path path = write("cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, ramp(1000));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The samples take 2 bytes each, so 1000 bytes are 500 of the 1000 samples. The header still
    // promises the full count, and the decoder must go by the data that is there. A cut FLAC, by
    // contrast, is an error in the test above.
    bytes.resize(bytes.size() - 1000);  // half the samples gone, header unchanged
    const auto decoded = decode_bytes(std::as_bytes(std::span(bytes)));
    ASSERT_TRUE(decoded) << decoded.error().display();
    EXPECT_EQ(decoded->size(), 500u);
}

TEST_F(Decode, RecordingsPastTheLimitsAreRefused) {
    const fs::path path =
        write("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, ramp(96000));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto span = std::as_bytes(std::span(bytes));
    struct Case {
        DecodeLimits limits;
        const char* error;  // nullptr: decodes
    };
    // The file holds 96000 frames at 48000, which is 2 s. The second case sets both limits to
    // exactly that and still decodes, so reaching a limit is allowed and passing it is not. The
    // last two break one limit each, and the message names the one broken.
    const Case cases[] = {
        {DecodeLimits{}, nullptr},
        {DecodeLimits{2.0, 96000}, nullptr},
        {DecodeLimits{1.5, 1'000'000}, "recording is longer than 1.5 s"},
        {DecodeLimits{3600.0, 50000}, "recording holds more than 50000 frames"},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_bytes(span, c.limits);
        if (c.error == nullptr) {
            ASSERT_TRUE(decoded) << decoded.error().display();
            // 96000 × 44100 / 48000 = 88200 samples.
            EXPECT_EQ(decoded->size(), 88200u);
        } else {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().display(), c.error);
        }
    }
}

// Stream buffer iterators hand over the raw bytes, including white space that formatted reading
// would skip.
std::vector<char> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

// Everything written to standard error while `run` runs. The descriptor is
// pointed at a file for that time; the tests of this suite run one at a time.
template <class Run>
std::string standard_error_of(const fs::path& capture, Run run) {
    // Sends out what was buffered earlier, so that it does not land in the capture.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, to be put back afterwards. Working on
    // descriptors also catches text printed by C libraries, which a C++ stream buffer would miss.
    const int saved = ::dup(2);
    const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    run();
    // Must come before the descriptor is put back, or text still in the buffer would go to the
    // real standard error and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    const std::vector<char> bytes = file_bytes(capture);
    return std::string(bytes.begin(), bytes.end());
}

// Mono samples of a file as the sound-file library reads them, channels averaged.
std::vector<float> library_mono(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // An unreadable file gives an empty list, so a test that compares against it has to check the
    // size first.
    if (file == nullptr) return {};
    std::vector<float> frame(static_cast<std::size_t>(info.channels));
    std::vector<float> mono;
    // Reads one frame at a time and ends at the first that does not come, be it the end of the
    // file or damage.
    while (sf_readf_float(file, frame.data(), 1) == 1) {
        float sum = 0.0f;
        for (float x : frame) sum += x;
        mono.push_back(info.channels == 1 ? sum : sum * (1.0f / static_cast<float>(info.channels)));
    }
    sf_close(file);
    return mono;
}

// The channels differ in pitch and level, so a decoder that took one of them instead of the
// average would give other samples.
std::vector<float> stereo_tone(std::size_t frames, double rate) {
    std::vector<float> x(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        x[2 * i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * t));
        x[2 * i + 1] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 660.0 * t));
    }
    return x;
}

// MP3 streams bypass the sound-file library (to keep its MPEG decoder
// quiet) and must give the very samples it gives.
TEST_F(Decode, Mp3GivesTheSamplesOfTheSoundFileLibrary) {
    const fs::path path = write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
                                stereo_tone(44100, 44100.0));
    const std::vector<float> reference = library_mono(path);
    // Also makes sure the library could read the file at all; an empty reference would leave the
    // loop below nothing to compare.
    ASSERT_EQ(reference.size(), 44100u);  // the encoder's padding is removed
    const auto decoded = decode(path);
    ASSERT_TRUE(decoded) << decoded.error().display();
    ASSERT_EQ(decoded->size(), reference.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::fabs((*decoded)[i] - reference[i]));
    // The largest difference decides, so one wrong sample is enough to fail, where an average
    // could hide it.
    EXPECT_LE(worst, 1e-6f);

    // A stream at another rate is converted like any other recording, and the
    // length limits hold for MP3 too.
    const fs::path low = write("low.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 2,
                               stereo_tone(22050, 22050.0));
    const auto converted = decode(low);
    ASSERT_TRUE(converted) << converted.error().display();
    // The rate doubles from 22050 to 44100 and the sample count with it; four samples are allowed
    // for the ends.
    EXPECT_NEAR(static_cast<double>(converted->size()),
                2.0 * static_cast<double>(library_mono(low).size()), 4.0);
    const std::vector<char> bytes = file_bytes(path);
    // The file lasts 1 s and has far fewer than a million frames, so the time limit is the one
    // that is broken.
    const auto limited =
        decode_bytes(std::as_bytes(std::span(bytes)), DecodeLimits{0.5, 1'000'000});
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.error().display(), "recording is longer than 0.5 s");
}

TEST_F(Decode, DamagedMp3PrintsNothingOfItsOwn) {
    const fs::path good = write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
                                stereo_tone(44100, 44100.0));
    std::vector<char> bytes = file_bytes(good);
    // The first third stays; the rest is noise, headers included.
    for (std::size_t i = bytes.size() / 3; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37 % 256);
    const fs::path damaged = dir_ / "damaged.mp3";
    std::ofstream(damaged, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // Through the sound-file library the MPEG decoder reports the damage itself.
    const std::string library_noise =
        standard_error_of(dir_ / "library.err", [&] { (void)library_mono(damaged); });
    // Proves that this damage does make the decoder print. Without it the empty capture below
    // could just mean that the file was not damaged enough.
    EXPECT_FALSE(library_noise.empty());
    // Declared outside the capture so that the result outlives the lambda that assigns it.
    std::expected<std::vector<float>, DecodeError> decoded;
    const std::string noise =
        standard_error_of(dir_ / "ours.err", [&] { decoded = decode(damaged); });
    EXPECT_EQ(noise, "");
    // The start of the file is intact, so keeping some samples is accepted as well as an error; an
    // error has to stay on one line.
    if (!decoded) {
        EXPECT_EQ(decoded.error().display().find('\n'), std::string::npos);
    }
}

// The streamed decode hands over, piece by piece, exactly the samples of the
// whole decode (converted rates and damaged files included), and fails
// with its messages.
TEST_F(Decode, StreamedDecodeHandsOverTheWholeDecodesSamples) {
    // 400000 values are that many mono frames or 200000 stereo frames, long enough for the decode
    // to need more than one piece.
    std::vector<float> tone(2 * 200000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.4f * static_cast<float>(std::sin(0.031 * static_cast<double>(i)));
    const fs::path cut = write("cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, ramp(1000));
    // Takes off 500 of the 1000 16-bit samples and leaves the header as it was, which makes this
    // the damaged file that still decodes.
    fs::resize_file(cut, fs::file_size(cut) - 1000);
    const fs::path text = dir_ / "words.txt";
    std::ofstream(text) << "plain words, not audio\n";
    // The first five differ in format, rate and channels, and three of them need conversion to
    // 44100. The last three must fail: a text, a path that does not exist and a directory.
    const fs::path files[] = {
        write("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, tone),
        write("stereo48.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, tone),
        write("low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, tone),
        write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, tone),
        write("tone32.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 32000, 1, tone),
        cut,
        text,
        dir_ / "missing.wav",
        dir_,
    };
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto whole = decode(file);
        std::vector<float> streamed;
        std::size_t pieces = 0;
        const auto handed = decode_streamed(file, [&](std::span<const float> piece) {
            // The piece is copied at once, so nothing here relies on its memory after the call
            // returns.
            streamed.insert(streamed.end(), piece.begin(), piece.end());
            ++pieces;
        });
        ASSERT_EQ(whole.has_value(), handed.has_value());
        if (!whole) {
            // Both ways of decoding must refuse a file with the same words and the same kind, so
            // callers can use either without telling them apart.
            EXPECT_EQ(handed.error().display(), whole.error().display());
            EXPECT_EQ(handed.error().kind, whole.error().kind);
            continue;
        }
        // On success the streamed decode returns the number of samples it handed over.
        EXPECT_EQ(*handed, whole->size());
        // Exact equality, for converted rates too, means that the borders between pieces leave no
        // trace in the samples.
        EXPECT_EQ(streamed, *whole);
        // The short cut file may come in one piece; a long one may not, or nothing would have been
        // streamed.
        if (whole->size() > 100000) EXPECT_GT(pieces, 1u);
    }
}

TEST(MpegStream, FramesAreFoundAtTheStartOrAfterId3Tags) {
    // Takes ints so that characters and values above 127 can stand in one list.
    const auto bytes = [](std::initializer_list<int> values) {
        std::vector<std::byte> out;
        for (int v : values) out.push_back(static_cast<std::byte>(v));
        return out;
    };
    // An ID3 tag is 10 bytes of header plus the size in its last four bytes. Size 2 puts the frame
    // at byte 12, where it is found; size 9 points to byte 19 of a 14-byte input. The refused
    // frame headers each change one field of the valid FF FB 90: EB the version bits, F9 the
    // layer, F0 the bitrate index and 9C the sample rate bits. The two bytes at the end are a good
    // beginning, but a frame header takes four.
    const struct {
        std::vector<std::byte> bytes;
        bool mpeg;
        const char* name;
    } cases[] = {
        {bytes({0xFF, 0xFB, 0x90, 0xC4}), true, "MPEG 1 layer III frame"},
        {bytes({0xFF, 0xF3, 0x40, 0xC4}), true, "MPEG 2 layer III frame"},
        {bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 2, 0, 0, 0xFF, 0xFB, 0x90, 0x00}), true,
         "ID3 tag, then a frame"},
        {bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 9, 0, 0, 0xFF, 0xFB}), false,
         "ID3 tag longer than the file"},
        {bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 'f', 'L', 'a', 'C'}), false,
         "ID3 tag, then FLAC"},
        {bytes({0xFF, 0xEB, 0x90, 0xC4}), false, "reserved version"},
        {bytes({0xFF, 0xF9, 0x90, 0xC4}), false, "reserved layer"},
        {bytes({0xFF, 0xFB, 0xF0, 0xC4}), false, "forbidden bitrate"},
        {bytes({0xFF, 0xFB, 0x9C, 0xC4}), false, "reserved sample rate"},
        {bytes({'R', 'I', 'F', 'F'}), false, "WAV"},
        {bytes({0xFF, 0xFB}), false, "too short"},
    };
    for (const auto& c : cases) EXPECT_EQ(is_mpeg_audio(c.bytes), c.mpeg) << c.name;
}

TEST(ConvertRate, EqualRatesShareNothingAndChangeNothing) {
    const std::vector<float> x = ramp(10);
    // With equal rates the samples must come back exactly, without passing through a filter.
    EXPECT_EQ(convert_rate(x, 44100, 44100), x);
    // Converting downwards keeps the duration: one second at 48000 becomes one second at 44100,
    // within two samples.
    EXPECT_NEAR(static_cast<double>(convert_rate(ramp(48000), 48000, 44100).size()), 44100.0, 2.0);
}

}  // namespace
}  // namespace velorin
