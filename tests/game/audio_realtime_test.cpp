// The output callback over everything the game plays at once: a song with a
// looping layer, bound volume, pan, cutoff and tempo, an end-of-song jump
// through a transition (a stinger) to a follower song that loops by itself,
// cues, the capture, holds, and piano voices starting and ending; then a table of
// scenarios over block sizes, speeds, instruments, mid-song and end-of-song
// jumps and the capture (taken, and left to fill up). The game thread's work
// runs between the blocks on this same thread, as the game would run it
// between two callbacks. In the RealtimeSanitizer build `render` is checked,
// and any allocation, free, lock, wait or system call under it ends the
// program with a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio/audio.hpp"
#include "game/piano/instruments.hpp"
#include "game/piano/piano_voices.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

constexpr const char* track = R"(# Songs
## first
tempo 240
tempo param speed
param speed 1
param level 0.5
param side 0.5
param bright 0.5
length 8
layer Loop
layer Lead
layer Pad
jump second via rise sound sine

## second
tempo 240
length 4
layer Loop
layer Lead
jump second

# Motifs
## rise
0 0 0.25
0.25 4 0.25
0.5 7 0.25

# Layers
## Loop
@loop 2
sine 0 0 0.5
sine 1 7 0.5

## Lead
@volume param level 1.5
sine 0 12 1
sine 2 14 1
sine 4 16 1
sine 6 12 1

## Pad
@pan param side -1 1 @cutoff param bright 200 4000
sine 0 -12 8
)";

constexpr std::uint32_t block_frames = SoundSystem::default_buffer;

struct Output {
    double energy = 0.0;
    bool finite = true;
};

class Realtime : public ::testing::Test {
  protected:
    void SetUp() override {
        const NamedSource sources[] = {{"realtime.track", track}};
        auto loaded = SongProgram::from_sources("realtime.track", sources);
        ASSERT_TRUE(loaded) << loaded.error().display();
        program = std::make_shared<const SongProgram>(std::move(*loaded));
        audio = std::make_unique<Audio>(SoundSystem::offline(block_frames), 0.8f);
        auto sounds = sound_bank();
        ASSERT_TRUE(sounds) << sounds.error().display();
        bank = std::make_unique<PianoSoundBank>(std::move(*sounds), nullptr);
        auto list = instruments();
        ASSERT_TRUE(list && !list->empty());
        // A fading instrument, so that held keys also die away on their own.
        const auto fading = std::find_if(list->begin(), list->end(),
                                         [](const Instrument& i) { return i.fade > 0.0f; });
        ASSERT_NE(fading, list->end());
        piano = std::make_unique<PianoVoices>(audio->system(), *bank, *fading, 48, audio->gain());
    }

    // One callback's worth of output, as SDL's thread would pull it.
    Output render_block() {
        block.assign(block_frames * 2, 1.0f);  // the callback must overwrite all of it
        audio->system().render(block);
        Output out;
        for (const float sample : block) {
            out.finite = out.finite && std::isfinite(sample);
            out.energy += static_cast<double>(sample) * sample;
        }
        return out;
    }

    std::shared_ptr<const SongProgram> program;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<PianoSoundBank> bank;
    std::unique_ptr<PianoVoices> piano;
    std::vector<float> block;
};

TEST_F(Realtime, SongJumpsVoicesAndCuesThroughTheCallback) {
    audio->prepare("realtime", program);
    while (!audio->ready()) render_block();  // the callback runs while the song renders
    ASSERT_TRUE(audio->start());
    ASSERT_TRUE(audio->playing());
    ASSERT_EQ(audio->player().current_song(), "first");

    std::vector<float> captured;
    double energy = 0.0;
    bool finite = true;
    bool reached_second = false;
    // first lasts 2 s, second loops every second: 4 s covers the hand-over and
    // two self-loops.
    const std::size_t blocks = 4 * output_rate / block_frames;
    for (std::size_t i = 0; i < blocks; ++i) {
        const Output out = render_block();
        energy += out.energy;
        finite = finite && out.finite;

        // The game thread's frame: changing parameters reach the shared cells.
        // Every other 64 blocks the tempo rests at 1, so that the sink hands
        // over to its fixed-rate converter and back again.
        const float phase = static_cast<float>(i % 64) / 64.0f;
        const float speed = (i / 64) % 2 == 0 ? 0.5f + 1.5f * phase : 1.0f;
        audio->player().set_game_values(ParamValues{
            {"level", phase}, {"side", 1.0f - phase}, {"bright", phase}, {"speed", speed}});
        audio->update();
        if (i % 7 == 0) piano->changed(static_cast<std::uint32_t>(i / 7 % 12), true);
        if (i % 7 == 3) piano->changed(static_cast<std::uint32_t>(i / 7 % 12), false);
        if (i % 50 == 10) audio->cue(i / 50 % std::size(Audio::cue_tones));
        // A run waiting for its keys: the music comes to rest, then goes on.
        if (i % 100 == 20) audio->hold_at(audio->position(0.0f) + 0.05f);
        if (i % 100 == 60) audio->release_hold();
        piano->advance(static_cast<float>(block_frames) / output_rate);
        audio->feed_capture(i < blocks / 2, captured);
        reached_second = reached_second ||
                         audio->player().current_song() == std::optional<std::string>("second");
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(energy, 1.0);
    EXPECT_TRUE(reached_second);
    // The clock follows the follower, which loops every second.
    EXPECT_LT(audio->position(0.0f), 1.0f);
    EXPECT_FALSE(captured.empty());

    // Everything ends: the sink stops, the keys are let go, the voices fade out
    // and leave the mixer, which then gives exact silence.
    audio->stop();
    piano->silence();
    double tail = 0.0;
    for (std::size_t i = 0; i < output_rate / block_frames; ++i) {
        render_block();
        piano->advance(static_cast<float>(block_frames) / output_rate);
        audio->update();
    }
    for (std::size_t i = 0; i < 4; ++i) tail += render_block().energy;
    EXPECT_EQ(tail, 0.0);
}

// The songs of the scenarios: `first` goes to `second` through a
// transition, at its end or (with the mid-song line) half-way; `second`
// loops by itself.
std::string scenario_track(bool mid_song) {
    return std::string(R"(# Songs
## first
tempo 240
length 8
layer Loop
layer Lead
)") + (mid_song ? "@jump-at 4 second via rise sound sine\n" : "") +
           R"(jump second via rise sound sine

## second
tempo 240
length 4
layer Loop
layer Lead
jump second

# Motifs
## rise
0 0 0.25
0.25 4 0.25

# Layers
## Loop
@loop 2
sine 0 0 0.5
sine 1 7 0.5

## Lead
sine 0 12 1
sine 2 14 1
sine 4 16 1
sine 6 12 1
)";
}

enum class Capture { off, taken, left_to_fill };

struct Scenario {
    const char* name;
    std::uint32_t block_frames;
    float speed;
    std::size_t instrument;  // in the built-in list
    bool mid_song_jump;
    Capture capture;
};

TEST(RealtimeScenarios, EveryBlockSizeSpeedInstrumentJumpAndCapture) {
    const Scenario scenarios[] = {
        {"64 frames, end-of-song jump, capture taken", 64, 1.0f, 0, false, Capture::taken},
        {"128 frames at half speed, mid-song jump", 128, 0.5f, 1, true, Capture::off},
        {"256 frames at 1.25, end-of-song jump", 256, 1.25f, 2, false, Capture::taken},
        {"1024 frames, mid-song jump, capture taken", 1024, 1.0f, 3, true, Capture::taken},
        {"2048 frames at half speed, a never-fading organ", 2048, 0.5f, 4, false, Capture::off},
        {"4096 frames at 1.25, mid-song jump, capture full", 4096, 1.25f, 5, true,
         Capture::left_to_fill},
        {"8192 frames, end-of-song jump, capture full", 8192, 1.0f, 6, false,
         Capture::left_to_fill},
    };
    auto sounds = sound_bank();
    ASSERT_TRUE(sounds) << sounds.error().display();
    const PianoSoundBank bank(std::move(*sounds), nullptr);
    auto list = instruments();
    ASSERT_TRUE(list && !list->empty());
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const std::string text = scenario_track(s.mid_song_jump);
        const NamedSource sources[] = {{"scenario.track", text}};
        auto loaded = SongProgram::from_sources("scenario.track", sources);
        ASSERT_TRUE(loaded) << loaded.error().display();
        Audio audio(SoundSystem::offline(s.block_frames), 0.8f);
        PianoVoices piano(audio.system(), bank, (*list)[s.instrument % list->size()], 48,
                          audio.gain());
        std::vector<float> block(s.block_frames * 2);
        const auto render_block = [&] {
            std::fill(block.begin(), block.end(), 1.0f);
            audio.system().render(block);
        };
        audio.prepare("scenario", std::make_shared<const SongProgram>(std::move(*loaded)));
        while (!audio.ready()) render_block();
        ASSERT_TRUE(audio.start());
        ASSERT_TRUE(audio.playing());
        audio.player().set_speed(s.speed);

        std::vector<float> captured;
        bool finite = true, reached_second = false;
        double energy = 0.0;
        // Five seconds of output: past the jump even at half speed, and more
        // than the capture's ring holds.
        const std::size_t blocks = 5 * output_rate / s.block_frames;
        const std::size_t keys_every = std::max<std::size_t>(1, 4096 / s.block_frames);
        for (std::size_t i = 0; i < blocks; ++i) {
            render_block();
            for (const float sample : block) {
                finite = finite && std::isfinite(sample);
                energy += static_cast<double>(sample) * sample;
            }
            audio.update();
            const std::size_t beat = i / keys_every;
            if (i % keys_every == 0) piano.changed(static_cast<std::uint32_t>(beat % 12), beat % 2);
            piano.advance(static_cast<float>(s.block_frames) / output_rate);
            switch (s.capture) {
                case Capture::off:
                    break;
                case Capture::taken:
                    audio.feed_capture(true, captured);
                    break;
                case Capture::left_to_fill:
                    if (!audio.system().capture().is_recording()) audio.system().capture().start();
                    break;
            }
            reached_second = reached_second ||
                             audio.player().current_song() == std::optional<std::string>("second");
        }
        EXPECT_TRUE(finite);
        EXPECT_GT(energy, 1.0);
        EXPECT_TRUE(reached_second);
        const std::uint64_t dropped = audio.system().capture().dropped_samples();
        switch (s.capture) {
            case Capture::off:
                EXPECT_TRUE(captured.empty());
                break;
            case Capture::taken:
                // Recording starts after the first block.
                EXPECT_EQ(captured.size(), (blocks - 1) * s.block_frames * 2);
                EXPECT_EQ(dropped, 0u);
                break;
            case Capture::left_to_fill:
                EXPECT_EQ(audio.system().capture().take().size(), MixCapture::queue_samples);
                EXPECT_GT(dropped, 0u);
                break;
        }
        audio.stop();
        piano.silence();
    }
}

}  // namespace
}  // namespace velorin
