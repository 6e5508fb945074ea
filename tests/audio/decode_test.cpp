#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

class Decode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(VELORIN_BINARY_DIR) / "test-audio-decode" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // Writes interleaved frames with libsndfile; returns the path.
  fs::path write(const std::string& name, int format, int rate, int channels, const std::vector<float>& frames) {
    const fs::path path = dir_ / name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return path;
    sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
    sf_close(file);
    return path;
  }

  fs::path dir_;
};

std::vector<float> ramp(std::size_t n) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 100) / 200.0f;
  return x;
}

TEST_F(Decode, MonoWavAt44100IsTakenAsItIs) {
  const std::vector<float> samples = ramp(1000);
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
  EXPECT_NEAR((*decoded)[250], 0.125f, 1e-4f);
}

TEST_F(Decode, OtherRatesAreConverted) {
  std::vector<float> sine(22050);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / 22050.0));
  }
  const fs::path path = write("low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, sine);
  const auto decoded = decode(path);
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_NEAR(static_cast<double>(decoded->size()), 44100.0, 2.0);
  // The pitch is kept: 441 Hz is 100 samples per period at the new rate.
  std::size_t crossings = 0;
  for (std::size_t i = 1001; i < 11000; ++i) crossings += (*decoded)[i - 1] < 0.0f && (*decoded)[i] >= 0.0f;
  EXPECT_NEAR(static_cast<double>(crossings), 100.0, 1.0);
}

TEST_F(Decode, OggVorbisDecodes) {
  std::vector<float> sine(44100);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / 44100.0));
  }
  const fs::path path = write("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, sine);
  const auto decoded = decode(path);
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_NEAR(static_cast<double>(decoded->size()), 44100.0, 1.0);
}

TEST_F(Decode, Mp3Decodes) {
  std::vector<float> sine(4410);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / 44100.0));
  }
  const fs::path path = write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, sine);
  const auto decoded = decode(path);
  ASSERT_TRUE(decoded) << decoded.error().display();
  // Encoder padding may add a frame or so of silence.
  EXPECT_GE(decoded->size(), 4410u);
  EXPECT_LE(decoded->size(), 4410u + 2304u);
}

TEST_F(Decode, ImplausibleRatesAreRefused) {
  const fs::path path = write("slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 500, 1, ramp(100));
  const auto decoded = decode(path);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().display(), "unsupported sample rate 500");
}

TEST_F(Decode, MissingFileIsAnOpenError) {
  const auto decoded = decode(dir_ / "absent.wav");
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
  EXPECT_EQ(decoded.error().display(), "No such file or directory");
}

TEST_F(Decode, DirectoryIsAnOpenError) {
  const auto decoded = decode(dir_);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
  EXPECT_EQ(decoded.error().display(), "Is a directory");
}

TEST_F(Decode, DevicesAreNotRead) {
  const auto decoded = decode("/dev/zero");
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, DecodeError::Kind::open);
  EXPECT_EQ(decoded.error().display(), "not a regular file");
}

TEST_F(Decode, GarbageIsADecodeErrorOnOneLine) {
  const std::string junk = "this is not audio\nat all\n";
  const auto decoded = decode_bytes(std::as_bytes(std::span(junk)));
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, DecodeError::Kind::decode);
  EXPECT_FALSE(decoded.error().display().empty());
  EXPECT_EQ(decoded.error().display().find('\n'), std::string::npos);
  EXPECT_FALSE(decode_bytes({}));
}

TEST_F(Decode, TruncatedWavKeepsWhatIsThere) {
  const fs::path path = write("cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, ramp(1000));
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() - 1000);  // half the samples gone, header unchanged
  const auto decoded = decode_bytes(std::as_bytes(std::span(bytes)));
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_EQ(decoded->size(), 500u);
}

TEST_F(Decode, RecordingsPastTheLimitsAreRefused) {
  const fs::path path = write("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, ramp(96000));
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto span = std::as_bytes(std::span(bytes));
  struct Case {
    DecodeLimits limits;
    const char* error;  // nullptr: decodes
  };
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
      EXPECT_EQ(decoded->size(), 88200u);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().display(), c.error);
    }
  }
}

TEST(ConvertRate, EqualRatesShareNothingAndChangeNothing) {
  const std::vector<float> x = ramp(10);
  EXPECT_EQ(convert_rate(x, 44100, 44100), x);
  EXPECT_NEAR(static_cast<double>(convert_rate(ramp(48000), 48000, 44100).size()), 44100.0, 2.0);
}

}  // namespace
}  // namespace velorin
