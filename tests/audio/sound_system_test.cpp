// The output side without a device: buffer sizes, the tee's master gain,
// the capture queue and its overflow, rate conversion of added sources, the
// sink's controls and the sinks built ahead, and the absent system.
#include "audio/system/sound_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/mixer/source.hpp"
#include "audio/system/mix_capture.hpp"

namespace velorin {
namespace {

// A source of a constant value at a given rate and channel count.
class Steady : public Source {
  public:
    // The length is in frames, not samples. Tests that need a lasting tone pass 1'000'000 frames,
    // nearly 21 seconds at 48000 Hz and more than they render.
    Steady(unsigned rate, unsigned channels, float value, std::size_t frames)
        : rate_(rate), channels_(channels), value_(value), left_(frames) {}
    // Writes whole frames until left_ runs out, then returns 0. With 100 frames left, a stereo
    // span of 1024 samples has room for 512 frames and gets 100; the rest of the span stays
    // untouched.
    std::size_t fill(std::span<float> out) override {
        const std::size_t frames = std::min(out.size() / channels_, left_);
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(frames * channels_),
                  value_);
        left_ -= frames;
        return frames;
    }
    unsigned rate() const override { return rate_; }
    unsigned channels() const override { return channels_; }

  private:
    unsigned rate_, channels_;
    float value_;
    std::size_t left_;
};

// A 44100 Hz sine on both channels.
class Sine : public Source {
  public:
    Sine(float frequency, unsigned channels) : frequency_(frequency), channels_(channels) {}
    // Has no end: a call fills as many whole frames as fit and carries on where the last one
    // stopped.
    std::size_t fill(std::span<float> out) override {
        const std::size_t frames = out.size() / channels_;
        for (std::size_t f = 0; f < frames; ++f, ++n_) {
            // The angle comes from the frame count in double, not from a running sum, so no
            // rounding error builds up over a long render.
            const float s =
                0.5f *
                static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency_ * n_ / 44100.0));
            for (unsigned c = 0; c < channels_; ++c) out[f * channels_ + c] = s;
        }
        return frames;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return channels_; }

  private:
    float frequency_;
    unsigned channels_;
    // Counts frames over all calls, so the wave joins smoothly where one block ends and the next
    // begins. Reset per call, it would jump between blocks and spoil the crossings that
    // frequency_of measures.
    std::uint64_t n_ = 0;
};

// Pulls stereo output in blocks of at most 512 frames. 48000 frames make 93 full blocks and a last
// one of 384.
std::vector<float> render(SoundSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += 512) {
        const std::size_t n = std::min<std::size_t>(512, frames - done);
        system.render(std::span(out.data() + done * 2, n * 2));
    }
    return out;
}

// Rising zero crossings per second of one channel, between the first and
// the last crossing (linear interpolation between samples).
double frequency_of(const std::vector<float>& stereo, std::size_t from, std::size_t to,
                    double rate) {
    // Reads the left channel alone. N crossings enclose N - 1 periods, so 901 crossings spread
    // over 43200 frames at 48000 Hz give 900 * 48000 / 43200 = 1000 Hz.
    std::vector<double> crossings;
    for (std::size_t f = from + 1; f < to; ++f) {
        const float a = stereo[2 * (f - 1)], b = stereo[2 * f];
        // The straight line from a to b meets zero at a / (a - b) of the step: -0.1 and 0.3 give
        // 0.25. The divisor can't be 0, because a is below zero and b isn't.
        if (a < 0.0f && b >= 0.0f) crossings.push_back(static_cast<double>(f - 1) + a / (a - b));
    }
    // One crossing has no period to measure. The early return also keeps back() and front() off an
    // empty vector.
    if (crossings.size() < 2) return 0.0;
    return (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

TEST(SoundSystem, BufferRequestsAreClamped) {
    struct Case {
        std::uint32_t requested, opened;
    };
    for (const Case c :
         {Case{0, 1}, Case{1, 1}, Case{512, 512}, Case{65536, 65536}, Case{100000, 65536}}) {
        EXPECT_EQ(clamp_buffer(c.requested), c.opened) << c.requested;
    }
    auto offline = SoundSystem::offline(8192);
    // 8192 frames at 48000 Hz last 170666666.67 ns, cut to whole nanoseconds.
    EXPECT_EQ(offline->output_latency(), std::chrono::nanoseconds(170'666'666));
}

TEST(SoundSystem, AbsentSystemDoesNothing) {
    auto system = SoundSystem::absent();
    EXPECT_FALSE(system->present());
    EXPECT_EQ(system->master_volume(), 1.0f);
    EXPECT_FALSE(system->create_sink().has_value());
    system->play(std::make_unique<Steady>(48000, 2, 0.5f, 100));
    EXPECT_EQ(system->output_latency(), std::chrono::nanoseconds(0));
}

TEST(SoundSystem, MasterGainIsSmoothedPerSample) {
    auto system = SoundSystem::offline(512);
    system->play(std::make_unique<Steady>(48000, 2, 0.5f, 1'000'000));
    system->set_master_volume(0.5f);
    system->set_master_volume(NAN);  // ignored
    // The getter reports the target at once: nothing has been rendered yet, so the smoothed gain
    // has not moved.
    EXPECT_EQ(system->master_volume(), 0.5f);
    const std::vector<float> out = render(*system, 10000);
    // d ← d + (0.5 − d)·0.002 per sample: 0.5 + 0.5·0.998 after the first.
    EXPECT_NEAR(out[0], 0.5f * (0.5f + 0.5f * 0.998f), 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * (0.5f + 0.5f * 0.998f * 0.998f), 1e-6f);
    // Still gliding after 1001 steps: 0.998 to that power is about 0.135, which leaves the sample
    // near 0.284.
    EXPECT_GT(out[1000], 0.25f);
    // Exact equality needs the snap, since a step covers just 0.002 of the distance left and so
    // ends near the target, not on it.
    EXPECT_EQ(out.back(), 0.25f) << "the gain snaps to its target";
    system->set_master_volume(-3.0f);
    EXPECT_EQ(system->master_volume(), 0.0f);
}

// Samples numbered in push order, so that what comes out shows what was kept.
struct CountingPusher {
    // Held by reference, so the capture must outlive the pusher.
    MixCapture& capture;
    float next = 0.0f;
    // push takes a count of samples, two per frame, so even numbers land on the left channel and
    // odd ones on the right. The numbering runs on from call to call until a test resets next.
    void frames(std::size_t count) {
        std::vector<float> block(count * 2);
        for (float& s : block) s = next++;
        capture.push(block.data(), block.size());
    }
};

TEST(MixCapture, KeepsWhatIsQueuedAndDropsWhatDoesNotFitInWholeFrames) {
    constexpr std::size_t full_frames = MixCapture::queue_samples / 2;
    struct Case {
        const char* name;
        std::vector<std::size_t> pushes;  // frames per push
        std::size_t kept;                 // samples taken afterwards
    };
    // In the second case 156 of the 256 frames find no room, so the push is split: 100 frames go
    // in and 312 samples count as dropped.
    const std::vector<Case> cases = {
        {"exactly full", {full_frames}, MixCapture::queue_samples},
        {"one push past full", {full_frames - 100, 256}, MixCapture::queue_samples},
        {"odd frame counts past full", {333, full_frames, 333, 1}, MixCapture::queue_samples},
        {"a push larger than the ring", {full_frames + 7}, MixCapture::queue_samples},
        {"room left", {1000, 24}, 2048},
    };
    for (const Case& c : cases) {
        MixCapture capture;
        CountingPusher pusher{capture};
        // Pushed before start, so these six samples must be neither kept nor counted as dropped.
        pusher.frames(3);
        EXPECT_TRUE(capture.take().empty()) << c.name << ": nothing is kept before start";
        // Numbering restarts so that the sample at index i of what is taken has the value i.
        pusher.next = 0.0f;
        capture.start();
        std::size_t offered = 0;
        for (const std::size_t frames : c.pushes) {
            pusher.frames(frames);
            offered += frames * 2;
        }
        const std::vector<float> taken = capture.take();
        ASSERT_EQ(taken.size(), c.kept) << c.name;
        EXPECT_EQ(capture.dropped_samples(), offered - c.kept) << c.name;
        // The oldest are kept, in order, from the first left sample on.
        for (std::size_t i = 0; i < taken.size(); ++i)
            ASSERT_EQ(taken[i], static_cast<float>(i)) << c.name << " at " << i;
        EXPECT_TRUE(capture.take().empty()) << c.name;
    }
}

TEST(MixCapture, TakingMakesRoomAndStartOrStopEmptiesTheRing) {
    MixCapture capture;
    CountingPusher pusher{capture};
    capture.start();
    // Around the ring's end several times: every sample comes out once, in order.
    std::vector<float> all;
    // Each round leaves room for 2000 samples and drains the ring before the next, so nothing may
    // be dropped.
    for (int i = 0; i < 7; ++i) {
        pusher.frames(MixCapture::queue_samples / 2 - 1000);
        // take_into adds to the end of the vector, which lets one index check cover the seven
        // rounds together.
        capture.take_into(all);
    }
    ASSERT_EQ(all.size(), 7 * (MixCapture::queue_samples - 2000));
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<float>(i)) << i;
    EXPECT_EQ(capture.dropped_samples(), 0u);

    pusher.frames(10);
    capture.start();
    EXPECT_TRUE(capture.take().empty()) << "start discards what was queued";
    pusher.frames(10);
    capture.stop();
    EXPECT_FALSE(capture.is_recording());
    EXPECT_TRUE(capture.take().empty()) << "stop discards what was queued";
    pusher.frames(10);
    EXPECT_TRUE(capture.take().empty()) << "nothing is queued while stopped";
}

TEST(SoundSystem, CapturesTheOutputAfterTheMasterGain) {
    auto system = SoundSystem::offline(512);
    system->set_master_volume(0.5f);
    // With no source yet this renders silence, but the gain moves all the same; otherwise the
    // exact 0.25 below would fail.
    render(*system, 20000);  // let the gain settle
    // Recording starts between two renders and before the source plays, so the capture holds the
    // same samples as the next render, from the first on.
    system->capture().start();
    system->play(std::make_unique<Steady>(48000, 2, 0.5f, 1'000'000));
    const std::vector<float> out = render(*system, 2048);
    const std::vector<float> taken = system->capture().take();
    ASSERT_EQ(taken.size(), out.size());
    EXPECT_EQ(taken, out);
    EXPECT_EQ(taken[100], 0.25f);
}

TEST(SoundSystem, ConvertsSourcesToStereoAtTheOutputRate) {
    for (const unsigned channels : {1u, 2u}) {
        auto system = SoundSystem::offline(512);
        system->play(std::make_unique<Sine>(1000.0f, channels));
        const std::vector<float> out = render(*system, 48000);
        // Skips the first 0.1 s and measures about 900 periods. Played without rate conversion,
        // the 44100 Hz sine would read about 1088 Hz.
        EXPECT_NEAR(frequency_of(out, 4800, 48000, 48000.0), 1000.0, 0.5) << channels;
        for (std::size_t f = 4800; f < 48000; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]);
    }
}

TEST(Sink, PauseHoldsSpeedRaisesPitchStopSilences) {
    auto system = SoundSystem::offline(512);
    auto sink = system->create_sink();
    ASSERT_TRUE(sink.has_value());
    ASSERT_TRUE(sink->append(std::make_unique<Sine>(500.0f, 2)));
    std::vector<float> out = render(*system, 24000);
    EXPECT_NEAR(frequency_of(out, 2400, 24000, 48000.0), 500.0, 0.5);
    // Doubling the speed reads the source twice as fast, so the pitch doubles with it.
    sink->set_speed(2.0f);
    out = render(*system, 24000);
    EXPECT_NEAR(frequency_of(out, 2400, 24000, 48000.0), 1000.0, 1.0);
    // Pause and stop fade the music out over their first 30 ms.
    sink->pause();
    out = render(*system, 4800);
    // The index counts interleaved samples, hence twice the fade's frames.
    for (std::size_t i = 2 * sink_fade_frames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    sink->resume();
    out = render(*system, 4800);
    // The speed outlives the pause. Just 4320 frames, about 90 periods, are measured, so the
    // tolerance is wider.
    EXPECT_NEAR(frequency_of(out, 480, 4800, 48000.0), 1000.0, 2.0);
    sink->stop();
    out = render(*system, 4800);
    for (std::size_t i = 2 * sink_fade_frames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    system->collect();
}

// Sinks are built ahead, one at a time: each handle taken, with or without
// one prepared, steers its own sink, and an absent system prepares nothing.
TEST(Sink, SinksBuiltAheadAnswerTheirOwnHandles) {
    auto system = SoundSystem::offline(512);
    system->prepare_sink();
    system->prepare_sink();  // one is being built already
    auto first = system->create_sink();
    auto second = system->create_sink();
    auto third = system->create_sink();
    ASSERT_TRUE(first && second && third);
    // The other two sinks have nothing to play, so hearing 500 Hz shows that this handle reaches a
    // sounding sink.
    ASSERT_TRUE(second->append(std::make_unique<Sine>(500.0f, 2)));
    std::vector<float> out = render(*system, 24000);
    EXPECT_NEAR(frequency_of(out, 2400, 24000, 48000.0), 500.0, 0.5);
    // Stopping the second must leave the third audible on its own. The first gets a source of
    // zeros, which adds nothing to the mix.
    second->stop();
    ASSERT_TRUE(third->append(std::make_unique<Sine>(1000.0f, 2)));
    ASSERT_TRUE(first->append(std::make_unique<Steady>(44100, 2, 0.0f, 48000)));
    out = render(*system, 24000);
    // Measuring from frame 2400, 50 ms in, leaves out the 30 ms fade of the stopped sink.
    EXPECT_NEAR(frequency_of(out, 2400, 24000, 48000.0), 1000.0, 1.0);
    system->collect();

    auto absent = SoundSystem::absent();
    absent->prepare_sink();
    EXPECT_FALSE(absent->create_sink().has_value());
}

}  // namespace
}  // namespace velorin
