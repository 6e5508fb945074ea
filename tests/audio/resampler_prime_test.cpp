// Priming a converter on the game thread must not change what it plays: a
// voice's converter, primed over silence, gives the output of a fresh one,
// from the first frame on (but for a fraction of a frame: a shift by a whole
// frame differs by 0.058 on this tone).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/system/resampler.hpp"

namespace velorin {
namespace {

// A 44100 Hz mono tone that starts at full level on its first frame, 0.1 s long.
class Tone440 : public Source {
  public:
    std::size_t fill(std::span<float> out) override {
        std::size_t i = 0;
        for (; i < out.size() && n_ < 4410; ++i, ++n_)
            out[i] = std::sin(2.0f * 3.14159265f * 440.0f * n_ / 44100.0f) + 0.5f;
        return i;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 1; }

  private:
    std::size_t n_ = 0;
};

std::vector<float> play(ConvertedSource& source) {
    std::vector<float> all;
    std::vector<float> block(2 * 300);
    for (;;) {
        const std::size_t got = source.fill(block);
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * 2));
        if (got * 2 < block.size()) return all;
    }
}

TEST(ResamplerPrime, PrimedVoiceSoundsLikeAFreshOne) {
    ConvertedSource fresh(std::make_unique<Tone440>());
    ConvertedSource primed(std::make_unique<Tone440>());
    ASSERT_TRUE(fresh.valid() && primed.valid());
    primed.prime();
    const std::vector<float> expected = play(fresh);
    const std::vector<float> got = play(primed);
    ASSERT_GT(expected.size(), 2 * 4700u);  // 0.1 s at 48000 Hz and the filter's tail
    ASSERT_EQ(got.size(), expected.size());
    // Up to the tone's end, where the cut rings differently for a fraction of a frame.
    for (std::size_t i = 0; i < 2 * 4700; ++i)
        ASSERT_NEAR(got[i], expected[i], 0.02f) << "sample " << i;
}

}  // namespace
}  // namespace velorin
