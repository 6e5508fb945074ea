// The song render: layers in order on worker threads, determinism, errors
// in layer order, the skip switch, cancelling, and the offline song mix.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "audio/mixer/master_mix.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

const std::string busy_song = R"(# Songs

## main
tempo 100 140
param width 0.25
layer lead
layer drums
layer pad
layer quiet

## broken
layer lead
layer bad_sound
layer bad_reverb

## missing
layer lead
layer ghost

# Layers

## lead
@humanize 0.05 0.2 seed 3 @swing 0.3 0.5 @pan param width -1 1
@effect echo 0.2 0.4 0.3
lead 0 0 1
lead 1 3 1 glide 2
lead 2 7 0.5 chord 0 4 7
motif hook 3 bell transpose 2

## drums
@effect reverb 0.6 0.5 0.3
kick 0 0 0.25
noisy 1 0 0.25
kick 2 0 0.25
noisy 3 0 0.25

## pad
@mute true
@loop 2
lead 0 -12 4

## quiet
@volume param level 2
lead 0 0 1

## bad_sound
nothing 0 0 1

## bad_reverb
@effect reverb hall
lead 0 0 1

# Motifs

## hook
0 0 0.5
0.5 2 0.5

# Sounds

## lead
saw 0.5
sine@2 0.2
@vibrato 5 0.3
@filter 900 2000 0.3
@detune 0.1
@vol-jitter 0.2

## bell
sine 1
@arpeggio 0 4 7 rate 12

## kick
sine 1
@slide -12 0.05
@decay 0.2

## noisy
@noise 1
@noise-filter 3000 2
@decay 0.2
@distortion 0.5
)";

SongRenderRequest request_for(std::string song) {
    SongRenderRequest request;
    request.song = std::move(song);
    return request;
}

TEST(RenderSong, SameSongRendersBitIdentically) {
    const SongProgram program = program_of(busy_song);
    auto first = render_song(program, request_for("main"));
    auto second = render_song(program, request_for("main"));
    ASSERT_TRUE(first.has_value()) << first.error().display();
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(first->buffers.size(), 4u);
    for (std::size_t i = 0; i < first->buffers.size(); ++i) {
        ASSERT_TRUE(first->buffers[i] && second->buffers[i]);
        EXPECT_FALSE(first->buffers[i]->empty());
        EXPECT_EQ(*first->buffers[i], *second->buffers[i]) << "layer " << i;
    }
    EXPECT_EQ(first->layers[0]->name, "lead");
    EXPECT_FLOAT_EQ(first->length, 4.0f);  // the pad's 4-beat note ends last
    EXPECT_FLOAT_EQ(first->params.at("width"), 0.25f);
}

TEST(RenderSong, ErrorsComeInLayerOrder) {
    const SongProgram program = program_of(busy_song);
    struct Case {
        const char* song;
        const char* message;
    };
    const Case cases[] = {
        {"nowhere", "unknown song 'nowhere'"},
        {"missing", "unknown layer 'ghost'"},
        {"broken", "unknown sound 'nothing'"},
    };
    for (const Case& c : cases) {
        auto rendered = render_song(program, request_for(c.song));
        ASSERT_FALSE(rendered.has_value()) << c.song;
        EXPECT_EQ(rendered.error().display(), c.message);
    }
}

TEST(RenderSong, SkipSwitchLeavesMutedLayersOut) {
    const SongProgram program = program_of(busy_song);
    SongRenderRequest request = request_for("main");
    request.skip_switch = true;
    auto rendered = render_song(program, request);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_TRUE(rendered->buffers[0]);
    EXPECT_FALSE(rendered->buffers[2]);  // the muted pad
    // Without the switch every layer is rendered, as the game does.
    rendered = render_song(program, request_for("main"));
    ASSERT_TRUE(rendered.has_value());
    EXPECT_TRUE(rendered->buffers[2]);
}

TEST(RenderSong, CancelledRenderFails) {
    const SongProgram program = program_of(busy_song);
    std::atomic<bool> cancel{true};
    RenderProgress progress;
    SongRenderRequest request = request_for("main");
    request.cancel = &cancel;
    request.progress = &progress;
    auto rendered = render_song(program, request);
    ASSERT_FALSE(rendered.has_value());
    EXPECT_EQ(rendered.error().display(), "document error: the render was cancelled");
    EXPECT_FLOAT_EQ(progress.fraction(), 1.0f);  // every worker has finished
}

TEST(RenderSong, TempoOverrideAndGameValuesShapeTheRender) {
    const SongProgram program = program_of(busy_song);
    SongRenderRequest request = request_for("main");
    request.tempo_override = 200.0f;
    request.game_values = {{"width", 1.0f}, {"level", 0.5f}};
    auto fast = render_song(program, request);
    auto own = render_song(program, request_for("main"));
    ASSERT_TRUE(fast && own);
    EXPECT_LT(fast->buffers[1]->size(), own->buffers[1]->size());
    EXPECT_FLOAT_EQ(static_cast<float>(fast->tempo.start_bpm()), 200.0f);
    EXPECT_FLOAT_EQ(fast->params.at("width"), 1.0f);
    // Width 1 pans the lead hard right.
    const std::vector<float>& lead = *fast->buffers[0];
    for (std::size_t i = 0; i < lead.size(); i += 2) ASSERT_LT(std::fabs(lead[i]), 1e-6f);

    const LayerControls quiet = initial_controls(*fast->layers[3], fast->params);
    EXPECT_FLOAT_EQ(quiet.volume, 1.0f);  // 0.5 times the binding's scale 2
    EXPECT_FLOAT_EQ(initial_controls(*own->layers[3], own->params).volume,
                    0.0f);  // unknown parameter reads 0
}

TEST(RenderSong, AllLayersTogetherStayWithinTheSongLimit) {
    const SongProgram program = program_of(
        "# Songs\n\n## main\nlayer a\nlayer b\n\n# Layers\n\n## a\nsine 0 0 2\n\n## b\nsine 0 5 "
        "2\n");
    SongRenderRequest request = request_for("main");
    // Each layer: 1 s of stereo floats (352,800 bytes) and its voice in the
    // cache (176,400); the mix of the song another 352,800.
    request.limits.max_song_bytes = 1'000'000;
    const std::string refused =
        "document error: song 'main': its audio buffers would take 2 MB, more than the limit of 1 "
        "MB";
    for (int run = 0; run < 3;
         ++run) {  // the figure is measured before rendering: the same every time
        auto rendered = render_song(program, request);
        ASSERT_FALSE(rendered.has_value());
        EXPECT_EQ(rendered.error().display(), refused);
    }
    request.limits.max_song_bytes = 1'411'200;
    EXPECT_TRUE(render_song(program, request).has_value());
    request.limits.max_song_bytes = 1'411'199;
    EXPECT_FALSE(render_song(program, request).has_value());
}

// The game's render refuses what check and chart refuse, before rendering.
TEST(RenderSong, ASongLongerThanTheLimitIsRefusedFirst) {
    for (const char* song : {"length 1e9", "length 3602", "tempo 1\nlength 31"}) {
        const SongProgram program = program_of(std::string("# Songs\n\n## main\n") + song +
                                               "\nlayer a\n\n# Layers\n\n## a\nsine 0 0 2\n");
        auto rendered = render_song(program, request_for("main"));
        ASSERT_FALSE(rendered.has_value()) << song;
        EXPECT_EQ(rendered.error().display(), "document error: " + song_too_long("main")) << song;
        EXPECT_EQ(song_too_long("main"), "song 'main' lasts longer than the limit of 1800 s");
    }
}

// Delay lines count too: an echo as long as the layer holds a second copy.
TEST(RenderSong, EffectDelayLinesCountTowardsTheSongLimit) {
    const SongProgram program = program_of(
        "# Songs\n\n## main\nlayer a\n\n# Layers\n\n## a\n@effect echo 100 0.5 0.5\nsine 0 0 2\n");
    SongRenderRequest request = request_for("main");
    request.limits.max_song_bytes = 2 * 352'800 + 176'400;  // buffer, cache and mix, but no echo
    EXPECT_FALSE(render_song(program, request).has_value());
    request.limits.max_song_bytes +=
        44'101 * 8;  // the echo's line is cut at the buffer length plus one
    EXPECT_TRUE(render_song(program, request).has_value());
}

// The limit a song is refused by holds far less than a third of 24 GB.
TEST(RenderSong, TheDefaultSongLimitIsAThirdOfTheMachine) {
    EXPECT_LE(RenderLimits{}.max_song_bytes, 24'000'000'000ull / 3);
    EXPECT_EQ(RenderLimits{}.max_layer_frames,
              static_cast<std::uint64_t>(max_song_seconds * 44100));
}

TEST(RenderSong, SoftClipKeepsTheMixBelowOne) {
    EXPECT_EQ(soft_clip(0.5f), 0.5f);
    EXPECT_EQ(soft_clip(-0.8f), -0.8f);
    EXPECT_NEAR(soft_clip(1.0f), 0.8f + 0.2f * std::tanh(1.0f), 1e-6f);
    EXPECT_NEAR(soft_clip(-1.0f), -(0.8f + 0.2f * std::tanh(1.0f)), 1e-6f);
    EXPECT_LE(soft_clip(100.0f), 1.0f);
    EXPECT_TRUE(std::isnan(soft_clip(std::nanf(""))));
}

TEST(RenderSong, OfflineMixRepeatsLoopsToTheSongEnd) {
    const SongProgram program = program_of(R"(# Songs

## main
length 8
layer beat

# Layers

## beat
@loop 2 skip 1
@pan -1
sine 0 0 1.5
)");
    auto rendered = render_song(program, request_for("main"));
    ASSERT_TRUE(rendered.has_value());
    auto frames = mix_frames(*rendered, 44100 * 60);
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(*frames, 4u * 44100u);  // 8 beats at 120 bpm
    const std::vector<float> mix = mix_song(*rendered, *frames);
    ASSERT_EQ(mix.size(), 2u * *frames);
    const std::vector<float>& beat = *rendered->buffers[0];
    const std::size_t loop = beat.size() / 2;  // one loop: 2 beats
    ASSERT_EQ(loop, 44100u);
    const std::size_t skip = 22050;         // the loop restarts at beat 1
    const float gain = 1.0f / 0.70710677f;  // relative pan gain of hard left
    for (std::size_t f : {std::size_t{100}, std::size_t{30000}}) {
        EXPECT_NEAR(mix[2 * f], soft_clip(beat[2 * f] * gain), 1e-6f);
        EXPECT_NEAR(mix[2 * (loop + f)], soft_clip(beat[2 * (skip + f % (loop - skip))] * gain),
                    1e-6f);
    }
    EXPECT_EQ(mix[1], 0.0f);  // nothing on the right

    RenderedSong too_long = *rendered;
    too_long.length = 1e9f;
    auto refused = mix_frames(too_long, 44100 * 1800);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), "song 'main' lasts longer than the limit of 1800 s");
}

// The song's mix as the player starts it: the layers moved to `start`, then
// `frames` frames of the live mix.
std::vector<float> live_mix(const RenderedSong& song, std::uint64_t start, std::uint64_t frames) {
    MixSetup setup;
    setup.layers = mixer_layers(song, &setup.controls);
    setup.shared = std::make_shared<SharedMix>(setup.controls, 1.0f);
    setup.start_frame = start;
    SpentQueue spent;
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    {
        MasterMix mix(make_mix_state(std::move(setup)), &spent);
        EXPECT_EQ(mix.fill(out), frames);
    }
    free_spent(spent);
    return out;
}

TEST(RenderSong, LoopsRepeatAtTheirDeclaredLengthFromAnyStart) {
    // Each layer's notes end well before its loop does: the silence up to the
    // loop's end is part of every repeat.
    struct Case {
        const char* name;
        const char* layer;
        std::uint64_t loop_end, loop_start;  // frames
    };
    const Case cases[] = {
        {"four beats", "@loop 4\nsine 0 0 0.25\nsine 1 0 0.25\nsine 2.5 7 0.25\n", 88200, 0},
        {"four beats after a skip of one",
         "@loop 4 skip 1\nsine 0 0 0.25\nsine 1 0 0.25\nsine 2.5 7 0.25\n", 88200, 22050},
        {"three beats", "@loop 3\nsine 0 0 0.5\nsine 0.5 5 0.5\n", 66150, 0},
    };
    for (const Case& c : cases) {
        const SongProgram program =
            program_of(std::string("# Songs\n\n## main\ntempo 120\nlength 24\nlayer beat\n\n# "
                                   "Layers\n\n## beat\n") +
                       c.layer);
        auto rendered = render_song(program, request_for("main"));
        ASSERT_TRUE(rendered.has_value()) << c.name;
        ASSERT_EQ(rendered->buffers[0]->size(), 2 * c.loop_end) << c.name;
        const std::uint64_t frames = 12 * 44100;
        const std::vector<float> mix = mix_song(*rendered, frames);
        // Past the first pass every frame is the one a repeat earlier.
        const std::size_t period = 2 * (c.loop_end - c.loop_start);
        for (std::size_t i = 2 * c.loop_end; i < mix.size(); ++i)
            ASSERT_EQ(mix[i], mix[i - period]) << c.name << " at frame " << i / 2;
        // The silence before the loop's end is there in every repeat.
        EXPECT_EQ(mix[2 * c.loop_end - 2], 0.0f) << c.name;
        EXPECT_EQ(mix[2 * (c.loop_end + (c.loop_end - c.loop_start)) - 2], 0.0f) << c.name;
        // The live mix started anywhere, inside the first pass or loops past
        // it, plays what the mix from the start plays there.
        for (const std::uint64_t start : {std::uint64_t{1000}, c.loop_end + 5, 3 * c.loop_end + 777,
                                          std::uint64_t{7 * 44100}}) {
            const std::vector<float> later = live_mix(*rendered, start, 44100);
            for (std::size_t i = 0; i < later.size(); ++i)
                ASSERT_EQ(later[i], mix[2 * start + i])
                    << c.name << " from frame " << start << " at " << i / 2;
        }
    }
}

}  // namespace
}  // namespace velorin
