// The live song mix: the volume curve, the soft clip, control smoothing,
// layer seeking, the self-loop, the follower hand-over, stingers, the end of
// a mix, holds, and plain reference sums of the layers, filtered and not.
#include "audio/mixer/master_mix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "audio/mixer/loudness.hpp"

namespace velorin {
namespace {

// Interleaved stereo of `frames` frames, every sample within ±0.3 so that a
// few layers stay below the soft clip's knee and pass it unchanged.
MixBuffer noise(std::size_t frames, unsigned seed) {
    // A fixed seed repeats the same samples within a run, and different seeds keep layers
    // distinguishable. The distribution's exact output depends on the standard library, so tests
    // compare with the buffer itself, not with literal samples.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.3f, 0.3f);
    std::vector<float> samples(frames * 2);
    for (float& s : samples) s = value(random);
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

MixBuffer constant(std::size_t frames, float value) {
    return std::make_shared<const std::vector<float>>(frames * 2, value);
}

// Holds the controlling side of a running mix: the shared controls and clock, the queues that
// followers and stingers are sent through, and the queue in which the mix hands back what it has
// finished with. A test fills it through start and then reads audio with pull.
struct Mix {
    SpentQueue spent;
    std::shared_ptr<SharedMix> shared;
    std::shared_ptr<FollowerQueue> followers = std::make_shared<FollowerQueue>();
    std::shared_ptr<StingerQueue> stingers = std::make_shared<StingerQueue>();
    std::unique_ptr<MasterMix> mix;

    ~Mix() {
        // The mix was given a pointer to spent, so it has to go while that queue still exists;
        // freeing afterwards also catches whatever the mix hands over as it is destroyed.
        mix.reset();
        free_spent(spent);
    }

    // Pulls `frames` frames; the frames the mix gave.
    std::size_t pull(std::vector<float>& out, std::size_t frames) {
        // The filler -9 lies far outside what the soft clip can produce, so a sample the mix
        // failed to write shows up in the comparisons. Frames past the returned count are not
        // audio.
        out.assign(frames * 2, -9.0f);
        return mix->fill(out);
    }
};

MixSetup setup_of(std::vector<MixerLayer> layers, std::vector<LayerControls> controls,
                  std::uint64_t start = 0) {
    MixSetup setup;
    setup.layers = std::move(layers);
    setup.controls = std::move(controls);
    // Reads setup.controls because the parameter has already been moved from. Master volume 1
    // leaves samples unscaled, which the bit-exact tests need.
    setup.shared = std::make_shared<SharedMix>(setup.controls, 1.0f);
    setup.start_frame = start;
    return setup;
}

void start(Mix& m, MixSetup setup) {
    setup.followers = m.followers;
    setup.stingers = m.stingers;
    // Has to be copied out before the setup is moved on the next line; from then on it is the
    // test's handle on the controls and the clock.
    m.shared = setup.shared;
    // The mix receives the address of m.spent, so m must stay where it is for as long as the mix
    // lives.
    m.mix = std::make_unique<MasterMix>(make_mix_state(std::move(setup)), &m.spent);
}

TEST(Loudness, FortyDecibelCurve) {
    struct Case {
        float setting, gain;
    };
    // Over 40 dB the gain is 10^(2 * (x - 1)): 0.5 gives 0.1 and 0.25 gives 10^-1.5, about 0.0316.
    // Setting 0 must be true silence, although the formula alone would leave 0.01. Settings
    // outside 0 to 1 are held at the ends, and NaN counts as silence.
    for (const Case c : {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f},
                         Case{0.5f, 0.1f}, Case{0.25f, 0.0316228f}, Case{NAN, 0.0f}}) {
        EXPECT_NEAR(loudness(c.setting), c.gain, 1e-6f) << c.setting;
    }
    // Over 20 dB the same setting gives 10^-0.5, the square root of 0.1.
    EXPECT_NEAR(loudness_in(0.5f, 20.0f), std::sqrt(0.1f), 1e-6f);
}

TEST(SoftClip, KneeAtPointEight) {
    struct Case {
        float in, out;
    };
    // Above the knee the excess is bent by 0.8 + 0.2 * tanh((x - 0.8) / 0.2), so an input of 1
    // gives tanh(1) = 0.7616 and 0.9523 in total. The curve approaches 1, which is why 100 comes
    // out as 1.
    const float at_one = 0.8f + 0.2f * std::tanh(1.0f);
    for (const Case c : {Case{1.0f, at_one}, Case{-1.0f, -at_one}, Case{0.5f, 0.5f},
                         Case{0.8f, 0.8f}, Case{-0.8f, -0.8f}, Case{100.0f, 1.0f}}) {
        EXPECT_NEAR(soft_clip(c.in), c.out, 1e-6f) << c.in;
    }
    EXPECT_NEAR(soft_clip(1.0f), 0.9523f, 1e-4f);
    // Below the knee the value passes exactly, without rounding. The bit-for-bit comparisons
    // further down depend on this.
    EXPECT_EQ(soft_clip(0.5f), 0.5f);
    // NaN comes through as NaN here, unlike in loudness, where it becomes 0.
    EXPECT_TRUE(std::isnan(soft_clip(NAN)));

    // The mix clips its sum: a layer of 1.0 comes out at 0.9523.
    Mix m;
    start(m, setup_of({MixerLayer{constant(10, 1.0f)}}, {LayerControls{}}));
    std::vector<float> out;
    ASSERT_EQ(m.pull(out, 4), 4u);
    EXPECT_NEAR(out[0], 0.9523f, 1e-4f);
    EXPECT_NEAR(out[7], 0.9523f, 1e-4f);
}

TEST(MasterMix, VolumeChangeIsSmoothedNotImmediate) {
    Mix m;
    start(m, setup_of({MixerLayer{constant(2000, 0.5f)}}, {LayerControls{1.0f, 0.0f, 0.0f}}));
    // Set after start, so the mix begins at volume 1 and has to glide; a mix that took the new
    // value at once would output 0 from the first frame.
    m.shared->set_layer_volume(0, 0.0f);
    std::vector<float> out;
    ASSERT_EQ(m.pull(out, 1000), 1000u);
    // Each frame covers 0.5 % of the remaining distance to the target, so the first frame already
    // plays at 0.995.
    EXPECT_NEAR(out[0] / 0.5f, 0.995f, 1e-6f);
    // 0.995^1000 after 1000 frames, on both channels.
    EXPECT_NEAR(out[2 * 999] / 0.5f, 0.0067f, 1e-4f);
    EXPECT_NEAR(out[2 * 999 + 1] / 0.5f, 0.0067f, 1e-4f);
    EXPECT_GT(out[2 * 999], 0.0f);
}

TEST(MasterMix, ClockCountsFramesFromTheStartFrame) {
    Mix m;
    start(m, setup_of({MixerLayer{noise(1000, 1)}}, {LayerControls{}}, 300));
    EXPECT_EQ(m.shared->position(), 300u);
    std::vector<float> out;
    m.pull(out, 7);
    EXPECT_EQ(m.shared->position(), 307u);
}

TEST(SeekLayers, LoopingLayersWrapIntoTheirLoop) {
    // 10 frames (20 samples), looping from sample 4.
    struct Case {
        bool loops;
        std::uint64_t frame;
        std::size_t position;
    };
    // Positions are in samples and the loop is 16 samples long. Frame 10 is sample 20, the end,
    // and wraps to 4; frame 13 is sample 26, giving 4 + 6 = 10; frame 18 is sample 36, a whole
    // loop further, and lands on 4 again. Frame 3 lies before the first wrap and stays at 6.
    // Without looping, a position past the end stops at 20.
    for (const Case c : {Case{true, 3, 6}, Case{true, 10, 4}, Case{true, 13, 10}, Case{true, 18, 4},
                         Case{false, 13, 20}, Case{false, 5, 10}}) {
        std::vector<MixerLayer> layers{MixerLayer{constant(10, 0.1f), c.loops, 4, 0}};
        seek_layers(layers, c.frame);
        EXPECT_EQ(layers[0].position, c.position) << c.loops << " frame " << c.frame;
    }
}

TEST(MasterMix, LoopingLayerStartedPastItsEndPlaysInsideItsLoop) {
    const MixBuffer buffer = noise(100, 2);
    Mix m;
    // Loop from frame 40; start at frame 130 → frame 40 + (130 − 100) = 70.
    start(m, setup_of({MixerLayer{buffer, true, 80, 0}}, {LayerControls{}}, 130));
    std::vector<float> out;
    // Frames 70 to 99 take the first 30 output frames, so this pull also crosses the loop point
    // while playing and continues with frames 40 to 59.
    ASSERT_EQ(m.pull(out, 50), 50u);
    for (std::size_t f = 0; f < 50; ++f) {
        const std::size_t source = 70 + f < 100 ? 70 + f : 40 + (70 + f - 100);
        ASSERT_EQ(out[2 * f], (*buffer)[2 * source]) << f;
        ASSERT_EQ(out[2 * f + 1], (*buffer)[2 * source + 1]) << f;
    }
}

TEST(MasterMix, SelfLoopIsSeamlessBitForBit) {
    const MixBuffer buffer = noise(1000, 3);
    Mix m;
    MixSetup setup = setup_of({MixerLayer{buffer}}, {LayerControls{}});
    setup.self_loop = std::pair<std::uint64_t, std::uint64_t>{100, 1000};
    start(m, std::move(setup));
    std::vector<float> out;
    ASSERT_EQ(m.pull(out, 3000), 3000u);
    // Exact equality is possible because full volume and centre pan give a gain of exactly 1 and
    // the noise stays below the knee. The loop is taken at output frames 1000, 1900 and 2800, so a
    // dropped or repeated frame at any of these jumps shifts what follows.
    for (std::size_t f = 0; f < 3000; ++f) {
        const std::size_t source = f < 1000 ? f : 100 + (f - 1000) % 900;
        ASSERT_EQ(out[2 * f], (*buffer)[2 * source]) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], (*buffer)[2 * source + 1]) << "frame " << f;
    }
    // The clock jumps back along with the audio: 2000 frames past the first loop end are two loops
    // of 900 and 200 more, so it reads 300.
    EXPECT_EQ(m.shared->position(), 100u + (3000 - 1000) % 900);
}

TEST(MasterMix, SelfLoopRunsThroughSilenceAfterItsLayersEnd) {
    // The song's last beats are a rest: the layer's buffer ends before the loop does.
    const MixBuffer buffer = noise(300, 14);
    Mix m;
    MixSetup setup = setup_of({MixerLayer{buffer}}, {LayerControls{}});
    setup.self_loop = std::pair<std::uint64_t, std::uint64_t>{100, 1000};
    start(m, std::move(setup));
    std::vector<float> out;
    // The pull spans two jumps, at 1000 and 1900. After each of them the layer, which had already
    // run out, must sound again from frame 100.
    ASSERT_EQ(m.pull(out, 2500), 2500u);
    EXPECT_FALSE(m.shared->ended());
    for (std::size_t f = 0; f < 2500; ++f) {
        // Song frame that belongs to output frame f; from 300 up to the loop end the layer has no
        // samples left and silence is expected.
        const std::size_t at = f < 1000 ? f : 100 + (f - 1000) % 900;
        ASSERT_EQ(out[2 * f], at < 300 ? (*buffer)[2 * at] : 0.0f) << "frame " << f;
    }
}

// A follower state of one layer, built as the player builds it.
std::unique_ptr<MixState> follower_of(const MixBuffer& buffer, std::uint64_t start_frame,
                                      std::shared_ptr<SharedMix>* shared) {
    MixSetup setup = setup_of({MixerLayer{buffer}}, {LayerControls{}}, start_frame);
    // These queues are the follower's own, separate from those of the mix it will be sent to.
    setup.followers = std::make_shared<FollowerQueue>();
    setup.stingers = std::make_shared<StingerQueue>();
    *shared = setup.shared;
    // The state goes to the caller and later into a queue, so the shared pointer copied out above
    // is what remains for reading the follower's clock.
    return make_mix_state(std::move(setup));
}

TEST(MasterMix, EarlyFollowerTakesOverSampleExactly) {
    const MixBuffer first = noise(500, 4);
    const MixBuffer second = noise(800, 5);
    Mix m;
    MixSetup setup = setup_of({MixerLayer{first}}, {LayerControls{}});
    setup.follower_frame = 500;
    setup.shared->set_expects_follower(true);
    start(m, std::move(setup));
    std::shared_ptr<SharedMix> next;
    // Sent before the first pull, so it has to wait in the queue until the mix reaches frame 500.
    ASSERT_TRUE(m.followers->send(follower_of(second, 20, &next)));

    std::vector<float> out;
    // One pull crosses the hand-over: 500 frames of the first song, then 400 of the second
    // starting at its frame 20, with no gap and no overlap.
    ASSERT_EQ(m.pull(out, 900), 900u);
    for (std::size_t f = 0; f < 900; ++f) {
        const float want_left = f < 500 ? (*first)[2 * f] : (*second)[2 * (20 + f - 500)];
        const float want_right = f < 500 ? (*first)[2 * f + 1] : (*second)[2 * (20 + f - 500) + 1];
        ASSERT_EQ(out[2 * f], want_left) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], want_right) << "frame " << f;
    }
    // The follower's clock runs from its own start frame; the old one stopped at the end.
    EXPECT_EQ(m.shared->position(), 500u);
    EXPECT_EQ(next->position(), 20u + 400u);
}

TEST(MasterMix, LateFollowerLeavesSilenceUntilItArrives) {
    const MixBuffer first = noise(500, 6);
    const MixBuffer second = noise(800, 7);
    Mix m;
    MixSetup setup = setup_of({MixerLayer{first}}, {LayerControls{}});
    setup.follower_frame = 500;
    setup.shared->set_expects_follower(true);
    start(m, std::move(setup));

    std::vector<float> out;
    // The mix still gives the full 600 frames although its layer is over, since it was told to
    // expect a follower.
    ASSERT_EQ(m.pull(out, 600), 600u);
    EXPECT_EQ(out[2 * 499], (*first)[2 * 499]);
    for (std::size_t f = 500; f < 600; ++f) {
        ASSERT_EQ(out[2 * f], 0.0f) << f;
        ASSERT_EQ(out[2 * f + 1], 0.0f) << f;
    }
    std::shared_ptr<SharedMix> next;
    ASSERT_TRUE(m.followers->send(follower_of(second, 0, &next)));
    // The follower begins with the first frame of this pull at its own start frame. It does not
    // skip ahead to make up for the 100 silent frames.
    ASSERT_EQ(m.pull(out, 100), 100u);
    for (std::size_t f = 0; f < 100; ++f) ASSERT_EQ(out[2 * f], (*second)[2 * f]) << f;
    EXPECT_EQ(next->position(), 100u);
}

// A follower with a take-over frame of its own (a mid-song jump) replaces
// the running mix at that frame, whatever the running mix's follower frame
// or self-loop, and a later one replaces one still waiting.
TEST(MasterMix, FollowerWithItsOwnFrameTakesOverThere) {
    struct Case {
        const char* name;
        bool self_loop;           // the running mix loops 0..1000 instead of a follower frame
        bool end_follower_first;  // a follower for the end frame was sent before
        std::size_t sent_after;   // frames pulled before the follower is sent
        std::uint64_t take_over;  // its take-over frame
        std::size_t swapped;      // the first frame that comes from it
    };
    for (const Case c : {
             Case{"sent ahead", false, false, 0, 300, 300},
             Case{"sent within the block before", false, false, 290, 300, 300},
             Case{"sent late takes over at once", false, false, 320, 300, 320},
             Case{"replaces a waiting end follower", false, true, 100, 300, 300},
             Case{"inside a self-loop", true, false, 0, 700, 700},
         }) {
        const MixBuffer first = noise(1000, 20);
        const MixBuffer end = noise(800, 21);
        const MixBuffer mid = noise(800, 22);
        Mix m;
        MixSetup setup = setup_of({MixerLayer{first}}, {LayerControls{}});
        if (c.self_loop) {
            setup.self_loop = std::pair<std::uint64_t, std::uint64_t>{0, 1000};
        } else {
            setup.follower_frame = 500;
            setup.shared->set_expects_follower(true);
        }
        start(m, std::move(setup));
        std::shared_ptr<SharedMix> end_shared, mid_shared;
        if (c.end_follower_first) {
            ASSERT_TRUE(m.followers->send(follower_of(end, 0, &end_shared)));
        }
        std::vector<float> out(2 * 900);
        std::vector<float> part;
        ASSERT_EQ(m.pull(part, c.sent_after), c.sent_after) << c.name;
        std::copy(part.begin(), part.end(), out.begin());
        auto follower = follower_of(mid, 40, &mid_shared);
        follower->take_over_frame = c.take_over;
        ASSERT_TRUE(m.followers->send(std::move(follower)));
        ASSERT_EQ(m.pull(part, 900 - c.sent_after), 900 - c.sent_after) << c.name;
        std::copy(part.begin(), part.end(), out.begin() + 2 * static_cast<long>(c.sent_after));

        for (std::size_t f = 0; f < 900; ++f) {
            const float* want =
                f < c.swapped ? first->data() + 2 * f : mid->data() + 2 * (40 + f - c.swapped);
            ASSERT_EQ(out[2 * f], want[0]) << c.name << ", frame " << f;
            ASSERT_EQ(out[2 * f + 1], want[1]) << c.name << ", frame " << f;
        }
        // The running mix's counter stops at the hand-over; the follower's runs on.
        EXPECT_EQ(m.shared->position(), c.swapped) << c.name;
        EXPECT_EQ(mid_shared->position(), 40u + 900 - c.swapped) << c.name;
        EXPECT_EQ(mid_shared->run(), 900 - c.swapped) << c.name;
        if (end_shared) {
            EXPECT_EQ(end_shared->run(), 0u) << c.name << ": the replaced follower never played";
        }
    }
}

TEST(MasterMix, EndsWhenEveryLayerEndedAndNoFollowerComes) {
    struct Case {
        std::optional<std::uint64_t> follower_frame;
        bool expects;
        std::size_t frames;  // what a pull of 1000 frames gives
    };
    // With no follower due, the mix ends with its longest layer at 100. With a follower frame of
    // 150 but none expected, it stays silent until 150 and then ends. With a follower expected but
    // no frame set, it keeps giving silence for the whole pull.
    for (const Case c :
         {Case{std::nullopt, false, 100}, Case{150, false, 150}, Case{std::nullopt, true, 1000}}) {
        Mix m;
        // The second layer stops at 60, which shows that one finished layer does not end the mix.
        MixSetup setup = setup_of({MixerLayer{noise(100, 8)}, MixerLayer{noise(60, 9)}}, {{}, {}});
        setup.follower_frame = c.follower_frame;
        setup.shared->set_expects_follower(c.expects);
        start(m, std::move(setup));
        std::vector<float> out;
        EXPECT_EQ(m.pull(out, 1000), c.frames);
        EXPECT_EQ(m.shared->ended(), c.frames < 1000);
        if (c.frames < 1000) {
            EXPECT_EQ(m.pull(out, 10), 0u) << "an ended mix stays ended";
        }
    }
}

TEST(MasterMix, StingerPlaysOnceFromItsStartFrame) {
    const MixBuffer layer = constant(100, 0.1f);
    const MixBuffer fill = constant(5, 0.25f);
    Mix m;
    start(m, setup_of({MixerLayer{layer}}, {LayerControls{}}));
    auto stinger = std::make_unique<Stinger>();
    stinger->buffer = fill;
    stinger->start_frame = 10;
    // Ownership passes to the mix here. Sending it ahead of time must not start it early; it waits
    // for frame 10.
    ASSERT_TRUE(m.stingers->send(std::move(stinger)));
    std::vector<float> out;
    ASSERT_EQ(m.pull(out, 30), 30u);
    for (std::size_t f = 0; f < 30; ++f) {
        // Five frames from frame 10 cover 10 to 14. The sum 0.1 + 0.25 stays below the knee, so it
        // is not bent.
        const float want = f >= 10 && f < 15 ? 0.35f : 0.1f;
        EXPECT_NEAR(out[2 * f], want, 1e-6f) << f;
    }
    // The finished stinger went back to the game thread.
    EXPECT_FALSE(m.spent.empty());
}

// Nobody drains the spent queue for a while (a long game frame): what the
// mix lets go of meanwhile waits in the mix, however much, and all of it
// reaches the game thread once there is room.
TEST(MasterMix, SpentItemsWaitForRoomAndNoneIsLost) {
    const MixBuffer layer = constant(100000, 0.1f);
    const MixBuffer blip = constant(1, 0.25f);
    Mix m;
    start(m, setup_of({MixerLayer{layer}}, {LayerControls{}}));
    std::vector<Disposable*> filler;
    for (;;) {
        Disposable* item = new Disposable;
        if (!m.spent.push(item)) {
            delete item;
            break;
        }
        filler.push_back(item);
    }
    std::vector<float> out;
    constexpr int rounds = 6;  // 96 finished stingers, several times the room anyone kept
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 16; ++i) {
            auto stinger = std::make_unique<Stinger>();
            stinger->buffer = blip;
            ASSERT_TRUE(m.stingers->send(std::move(stinger)));
        }
        ASSERT_EQ(m.pull(out, 8), 8u);
    }
    EXPECT_EQ(blip.use_count(), 1 + 16 * rounds) << "every finished stinger is still held";
    free_spent(m.spent);  // the game thread catches up
    ASSERT_EQ(m.pull(out, 8), 8u);
    free_spent(m.spent);
    EXPECT_EQ(blip.use_count(), 1) << "every stinger came back and was freed";
}

TEST(MasterMix, CutoffActsOnlyOnFilteredLayers) {
    // A tone at the Nyquist rate (+x, −x, …) that a low cutoff removes.
    std::vector<float> alternating(2000);
    // i / 2 is the frame number, so both channels share a sign and the sign flips from one frame
    // to the next.
    for (std::size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = (i / 2) % 2 == 0 ? 0.3f : -0.3f;
    const MixBuffer buffer = std::make_shared<const std::vector<float>>(alternating);
    struct Case {
        float cutoff;  // initial
        bool filtered;
    };
    // Whether a layer has a filter is settled by its initial cutoff. Starting at 0, it ignores
    // later cutoff changes and still reads 0; starting at 20000 Hz, it can be moved down to 50.
    for (const Case c : {Case{0.0f, false}, Case{20000.0f, true}}) {
        Mix m;
        start(m, setup_of({MixerLayer{buffer}}, {LayerControls{1.0f, 0.0f, c.cutoff}}));
        m.shared->set_layer_cutoff(0, 50.0f);
        EXPECT_EQ(m.shared->layer_cutoff(0), c.filtered ? 50.0f : 0.0f);
        std::vector<float> out;
        ASSERT_EQ(m.pull(out, 1000), 1000u);
        float late = 0.0f;
        // Just the last 100 frames are measured, because the cutoff glides down from 20000 Hz and
        // the early frames still let the tone through.
        for (std::size_t f = 900; f < 1000; ++f) late = std::max(late, std::fabs(out[2 * f]));
        if (c.filtered) {
            EXPECT_LT(late, 0.05f);
        } else {
            for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], alternating[i]) << i;
        }
    }
}

TEST(SharedMix, SettersIgnoreLayersPastTheCountAndClamp) {
    SharedMix shared({LayerControls{0.5f, 0.0f, 0.0f}, LayerControls{1.0f, 2.0f, 300.0f}}, 0.7f);
    // The constructor clamps as well: a pan of 2 was passed in and reads back as 1.
    EXPECT_EQ(shared.layer_pan(1), 1.0f);
    shared.set_layer_volume(5, 3.0f);
    shared.set_layer_pan(0, -4.0f);
    // Uses layer 1 because it starts with a non-zero cutoff; layer 0 starts at 0 and would ignore
    // the call, hiding the clamp.
    shared.set_layer_cutoff(1, -10.0f);
    shared.set_layer_volume(0, 2.5f);
    // A layer past the count reads as 0, and the earlier write to it left no trace.
    EXPECT_EQ(shared.layer_volume(5), 0.0f);
    EXPECT_EQ(shared.layer_pan(0), -1.0f);
    EXPECT_EQ(shared.layer_cutoff(1), 0.0f);
    // Volume has no upper clamp at 1, unlike pan, so boosts such as 2.5 are kept.
    EXPECT_EQ(shared.layer_volume(0), 2.5f);
    EXPECT_EQ(shared.master_volume(), 0.7f);
}

// Everything a mix does at once, pulled `chunk` frames at a time: moving
// controls, a filter, layers looping and ending at different frames, a
// stinger, and (with `self_loop`) the loop's end; every frame it gave.
std::vector<float> pulled_in_chunks(std::size_t chunk, bool self_loop) {
    Mix m;
    MixSetup setup = setup_of({MixerLayer{noise(700, 20)}, MixerLayer{noise(333, 21), true, 100, 0},
                               MixerLayer{noise(90, 22)}},
                              {{0.5f, -0.3f, 3000.0f}, {0.8f, 0.6f, 0.0f}, {1.0f, 0.0f, 0.0f}});
    if (self_loop) {
        setup.self_loop = std::pair<std::uint64_t, std::uint64_t>{100, 1000};
    } else {
        // A looping layer would keep the mix going, so it plays once here and the mix ends with
        // its longest layer, at frame 700.
        setup.layers[1].loops = false;
    }
    start(m, std::move(setup));
    // The controls change before the first pull, so the glides start at frame 0 for any chunk
    // size. Changing them between pulls would tie the result to the chunk.
    m.shared->set_layer_volume(0, 1.2f);
    m.shared->set_layer_pan(1, -1.0f);
    m.shared->set_layer_cutoff(0, 300.0f);
    auto stinger = std::make_unique<Stinger>();
    stinger->buffer = constant(40, 0.2f);
    stinger->start_frame = 240;  // across the end of the first 256 frames
    EXPECT_TRUE(m.stingers->send(std::move(stinger)));
    std::vector<float> all;
    std::vector<float> out;
    while (all.size() < 2 * 2500) {
        const std::size_t got = m.pull(out, chunk);
        // Keeps just the frames the mix gave; a short pull leaves filler behind them.
        all.insert(all.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(2 * got));
        // Fewer frames than asked for means that the mix has ended, and further pulls would add
        // nothing and loop forever.
        if (got < chunk) break;
    }
    // The last pull may overshoot, as with chunks of 257 where ten pulls give 2570 frames, so the
    // result is cut to 2500 to keep the lengths comparable.
    all.resize(std::min<std::size_t>(all.size(), 2 * 2500));
    return all;
}

TEST(MasterMix, PullSizeDoesNotChangeTheMix) {
    for (const bool self_loop : {false, true}) {
        const std::vector<float> frame_by_frame = pulled_in_chunks(1, self_loop);
        ASSERT_EQ(frame_by_frame.size(), self_loop ? 2u * 2500 : 2u * 700);
        // The sizes sit just below, at and just above 256, plus a small odd one that drifts across
        // block edges and one that takes the whole mix in a single pull.
        for (const std::size_t chunk : {7u, 255u, 256u, 257u, 3000u}) {
            const std::vector<float> chunked = pulled_in_chunks(chunk, self_loop);
            ASSERT_EQ(chunked.size(), frame_by_frame.size()) << chunk;
            for (std::size_t i = 0; i < chunked.size(); ++i) {
                // There is no tolerance: however the frames are split, each one must go through
                // the same float operations. Summing the layers in a different order at block
                // edges could already fail this.
                ASSERT_EQ(chunked[i], frame_by_frame[i])
                    << "chunk " << chunk << " sample " << i << " loop " << self_loop;
            }
        }
    }
}

// Constant-power pan scaled to 1 at the centre, written out independently.
std::pair<float, float> reference_pan(float pan) {
    // Maps pan -1, 0 and 1 to angles 0, π/4 and π/2. At the centre cos(π/4) * √2 is 1 on both
    // sides; fully to one side, that side gets √2, about 1.414, and the other falls to 0.
    const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle) * std::sqrt(2.0)),
            static_cast<float>(std::sin(angle) * std::sqrt(2.0))};
}

TEST(MasterMix, AgreesWithAPlainSumOfTheLayers) {
    const std::vector<MixBuffer> buffers{noise(700, 10), noise(400, 11), noise(900, 12),
                                         noise(650, 13)};
    const std::vector<LayerControls> controls{
        {0.3f, -0.5f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.2f, 0.5f, 0.0f}, {0.7f, 1.0f, 0.0f}};
    std::vector<MixerLayer> layers;
    for (const MixBuffer& b : buffers) layers.push_back(MixerLayer{b});
    Mix m;
    MixSetup setup = setup_of(layers, controls, 50);
    // Set before start, so the mix begins at 0.8. Set afterwards it would glide there from 1, and
    // the first frames would miss the reference.
    setup.shared->set_master_volume(0.8f);
    start(m, std::move(setup));
    std::vector<float> out;
    // Starting at frame 50, 850 frames reach exactly the end of the longest layer, so the shorter
    // ones drop out on the way while the mix keeps running. The layer gains add up to less than 2
    // per channel, so noise of ±0.3 stays under the knee and the reference needs no clip.
    ASSERT_EQ(m.pull(out, 850), 850u);
    for (std::size_t f = 0; f < 850; ++f) {
        double left = 0.0, right = 0.0;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            const std::size_t at = 2 * (50 + f);
            if (at + 1 >= buffers[i]->size()) continue;
            const auto [gl, gr] = reference_pan(controls[i].pan);
            left += (*buffers[i])[at] * gl * controls[i].volume;
            right += (*buffers[i])[at + 1] * gr * controls[i].volume;
        }
        ASSERT_NEAR(out[2 * f], left * 0.8, 1e-5) << f;
        ASSERT_NEAR(out[2 * f + 1], right * 0.8, 1e-5) << f;
    }
}

// Settled low-passed layers are run side by side in groups of up to four;
// each must still be the one-pole filter of its own layer, whatever sits
// between them: unfiltered layers, a looping layer whose loop point falls
// inside a block, a filtered layer that ends mid-block and rings out.
TEST(MasterMix, FilteredLayersAgreeWithAOnePoleReference) {
    struct Layer {
        std::size_t frames;
        float cutoff;  // 0: unfiltered
        bool loops;
        float pan;
    };
    // Seven of the nine layers are filtered, so they cannot fit in one group of four. The
    // unfiltered ones sit between them to check that each filter keeps to its own layer.
    const std::vector<Layer> table{
        {3000, 800.0f, false, -0.8f}, {3000, 2500.0f, false, 0.2f}, {3000, 0.0f, false, 0.5f},
        {3000, 400.0f, false, 0.0f},  {700, 6000.0f, true, -0.3f},  {3000, 120.0f, false, 0.9f},
        {1100, 1500.0f, false, 0.4f}, {3000, 0.0f, false, -0.6f},   {3000, 9000.0f, false, 0.1f},
    };
    std::vector<MixerLayer> layers;
    std::vector<LayerControls> controls;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Layer& t = table[i];
        // The loop start is given in samples, so frame 100 becomes 200; the reference below wraps
        // to the same sample.
        layers.push_back(MixerLayer{noise(t.frames, 40 + static_cast<unsigned>(i)), t.loops,
                                    t.loops ? 2 * 100u : 0u, 0});
        // The low volume keeps nine layers below the knee: even with each panned fully, 9 * 0.3 *
        // 0.15 * 1.414 is about 0.57.
        controls.push_back(LayerControls{0.15f, t.pan, t.cutoff});
    }
    Mix m;
    start(m, setup_of(layers, controls));
    constexpr std::size_t frames = 2000;
    std::vector<float> all, out;
    // Four pulls give 2048 frames; the 48 beyond the reference are not compared.
    while (all.size() < 2 * frames) {
        ASSERT_EQ(m.pull(out, 512), 512u);
        all.insert(all.end(), out.begin(), out.end());
    }
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Layer& t = table[i];
        const std::vector<float>& x = *layers[i].buffer;
        // One-pole coefficient at 44100 Hz; 800 Hz gives about 0.108. A cutoff of 0 would give 0
        // and hold the output at rest, so unfiltered layers take the separate branch below.
        const double c = 1.0 - std::exp(-2.0 * std::numbers::pi * t.cutoff / 44100.0);
        const auto [gl, gr] = reference_pan(t.pan);
        double yl = 0.0, yr = 0.0;
        for (std::size_t f = 0; f < frames; ++f) {
            std::size_t at = 2 * f;
            // The looping layer has 1400 samples and repeats the 1200 from sample 200 on: frame
            // 700 is sample 1400 and goes back to 200, as does frame 1300. The filter state is
            // kept across the wrap.
            if (t.loops && at >= x.size()) at = 200 + (at - x.size()) % (x.size() - 200);
            // Past its end a layer feeds zeros but still runs through the filter, so the
            // 1100-frame layer decays instead of stopping dead.
            const double xl = at + 1 < x.size() ? x[at] : 0.0;
            const double xr = at + 1 < x.size() ? x[at + 1] : 0.0;
            if (t.cutoff > 0.0f) {
                yl += c * (xl - yl);
                yr += c * (xr - yr);
            } else {
                yl = xl;
                yr = xr;
            }
            left[f] += yl * gl * 0.15;
            right[f] += yr * gr * 0.15;
        }
    }
    for (std::size_t f = 0; f < frames; ++f) {
        // The reference runs in double and the mix in float, so a small tolerance covers the
        // rounding that builds up in the filters and the sum.
        ASSERT_NEAR(all[2 * f], left[f], 2e-5) << f;
        ASSERT_NEAR(all[2 * f + 1], right[f], 2e-5) << f;
    }
}

}  // namespace
}  // namespace velorin

namespace velorin {
namespace {

// A layer whose every frame tells where it lies in the song: frame f holds
// (f + 1) / 40000 on both channels (below the soft clip's knee throughout).
MixBuffer numbered(std::size_t frames) {
    std::vector<float> samples(frames * 2);
    for (std::size_t f = 0; f < frames; ++f)
        samples[2 * f] = samples[2 * f + 1] = static_cast<float>(f + 1) / 40000.0f;
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

constexpr std::size_t hold_fade = 1323;  // 30 ms at 44100 Hz

// A mix over `numbered` held at `hold` once `set_after` frames have been
// pulled, released after `release_after`, then pulled to `total`; every
// frame it gave, `chunk` frames per pull, with the song position after the
// pull that gave it.
struct HeldRun {
    std::vector<float> out;
    std::vector<std::uint64_t> positions;  // one per frame
};

HeldRun held_run(std::size_t chunk, std::uint64_t hold, std::size_t set_after,
                 std::size_t release_after, std::size_t total) {
    Mix m;
    start(m, setup_of({MixerLayer{numbered(30000)}}, {LayerControls{}}));
    HeldRun run;
    std::vector<float> out;
    while (run.positions.size() < total) {
        const std::size_t pulled = run.positions.size();
        if (pulled == set_after) m.shared->set_hold(hold);
        if (pulled == release_after) m.shared->clear_hold();
        // Each pull ends where the test changes the hold, as a device's would
        // end somewhere.
        std::size_t n = std::min(chunk, total - pulled);
        for (const std::size_t at : {set_after, release_after})
            if (at > pulled) n = std::min(n, at - pulled);
        EXPECT_EQ(m.pull(out, n), n);
        run.out.insert(run.out.end(), out.begin(), out.end());
        for (std::size_t f = 0; f < n; ++f) run.positions.push_back(m.shared->position());
    }
    return run;
}

TEST(MasterMix, AHoldFadesOutToRestAtItsFrameAndResumesFromThere) {
    // Held at 5000 from the start, released 3000 frames after it came to rest.
    const HeldRun run = held_run(256, 5000, 0, 8000, 12000);
    const auto sample = [&](std::size_t f) { return run.out[2 * f]; };
    const auto value = [](std::uint64_t song_frame) {
        return static_cast<float>(song_frame + 1) / 40000.0f;
    };
    // Untouched until the fade, which falls in a straight line to the hold frame.
    for (std::size_t f = 0; f + hold_fade < 5000; f += 97) EXPECT_EQ(sample(f), value(f)) << f;
    for (std::size_t f = 5000 - hold_fade; f < 5000; f += 50) {
        const double gain = static_cast<double>(5000 - f) / hold_fade;
        EXPECT_NEAR(sample(f), value(f) * gain, 2e-6) << f;
    }
    // At rest: silence, and the song clock stands at the hold frame.
    for (std::size_t f = 5000; f < 8000; ++f) {
        ASSERT_EQ(sample(f), 0.0f) << f;
        ASSERT_EQ(run.positions[f], 5000u) << f;
    }
    // Released: back in over 30 ms, from the frame it rested at.
    for (std::size_t k = 0; k < 2000; k += 50) {
        const double gain = std::min(static_cast<double>(k + 1) / hold_fade, 1.0);
        EXPECT_NEAR(sample(8000 + k), value(5000 + k) * gain, 2e-6) << k;
    }
    EXPECT_EQ(run.positions.back(), 5000u + 4000u);
}

TEST(MasterMix, AHoldSetAfterItsFrameFadesOutFromThereWithoutAJump) {
    // Set at frame 6000 for frame 5000: the mix goes on for 30 ms, fading.
    const HeldRun run = held_run(256, 5000, 6000, 20000, 9000);
    float largest_step = 0.0f;
    for (std::size_t f = 6000; f < 9000; ++f)
        largest_step = std::max(largest_step, std::abs(run.out[2 * f] - run.out[2 * f - 2]));
    EXPECT_LT(largest_step, 0.2f / hold_fade + 1e-4f);
    EXPECT_EQ(run.out[2 * (6000 + hold_fade)], 0.0f);
    EXPECT_GT(run.out[2 * (6000 + hold_fade - 10)], 0.0f);
    EXPECT_EQ(run.positions.back(), 6000u + hold_fade);
}

TEST(MasterMix, AMixHeldAtItsStartFrameIsSilentFromItsFirstFrame) {
    const HeldRun run = held_run(256, 0, 0, 1000, 2000);
    for (std::size_t f = 0; f < 1000; ++f) ASSERT_EQ(run.out[2 * f], 0.0f) << f;
    EXPECT_EQ(run.positions[999], 0u);
    EXPECT_GT(run.out[2 * 1000], 0.0f);
}

TEST(MasterMix, AHoldDoesNotDependOnThePullSize) {
    const HeldRun frame_by_frame = held_run(1, 5000, 1000, 7000, 10000);
    for (const std::size_t chunk : {7u, 255u, 256u, 3000u}) {
        const HeldRun chunked = held_run(chunk, 5000, 1000, 7000, 10000);
        ASSERT_EQ(chunked.out, frame_by_frame.out) << chunk;
        ASSERT_EQ(chunked.positions.back(), frame_by_frame.positions.back()) << chunk;
    }
}

}  // namespace
}  // namespace velorin
