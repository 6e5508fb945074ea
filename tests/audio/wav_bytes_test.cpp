// Rendered audio as WAV bytes: a float WAV that reads back sample for sample,
// the same bytes for the same samples.
#include "audio/decode/wav_bytes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "audio/decode/decode.hpp"

namespace velorin {
namespace {

TEST(WavBytes, ReadsBackExactlyAndRepeats) {
    // Both channels alike, so that the decoder's mono mix gives them back.
    std::vector<float> frames;
    for (int i = 0; i < 10'000; ++i) {
        const float x = static_cast<float>(i % 200) / 100.0f - 1.0f;
        frames.push_back(x);
        frames.push_back(x);
    }
    const auto bytes = float_wav_bytes(frames, 2, 44100);
    ASSERT_TRUE(bytes) << bytes.error().display();
    ASSERT_GT(bytes->size(), 80'000u);
    EXPECT_EQ(std::memcmp(bytes->data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes->data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()).find("PEAK"), std::string::npos);

    const auto decoded = decode_bytes(std::as_bytes(std::span(*bytes)));
    ASSERT_TRUE(decoded) << decoded.error().display();
    ASSERT_EQ(decoded->size(), 10'000u);
    for (std::size_t i = 0; i < decoded->size(); ++i) ASSERT_EQ((*decoded)[i], frames[2 * i]) << i;

    EXPECT_EQ(float_wav_bytes(frames, 2, 44100).value(), *bytes);
    const auto silence = float_wav_bytes({}, 2, 44100);
    ASSERT_TRUE(silence);
    EXPECT_TRUE(decode_bytes(std::as_bytes(std::span(*silence))).value().empty());
    EXPECT_FALSE(float_wav_bytes(frames, 0, 44100));
}

}  // namespace
}  // namespace velorin
