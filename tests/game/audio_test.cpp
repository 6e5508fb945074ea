// The game's audio facade over a sound system without a device: prepare
// and its key reuse, the clock's fallback, the volume curve, the cue tones.
#include "game/audio/audio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/synth/tone.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// The buffer of the prepared song's first layer: the same pointer means
// the same render.
const void* first_buffer(const Audio& audio) {
    const auto& result = audio.prepared()->result();
    EXPECT_TRUE(result.has_value());
    return result ? static_cast<const void*>(result->buffers.front().get()) : nullptr;
}

std::vector<float> render(SoundSystem& system, std::size_t frames) {
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += 480) {
        system.render(
            std::span(out.data() + done * 2, std::min<std::size_t>(480, frames - done) * 2));
    }
    return out;
}

TEST(Audio, PrepareWithTheSameKeyRendersOnce) {
    Audio audio(SoundSystem::offline(512), 1.0f);
    EXPECT_FALSE(audio.ready());
    audio.prepare("song-a", shared_program_of(one_tone_song));
    const void* first = first_buffer(audio);
    EXPECT_TRUE(audio.ready());
    ASSERT_TRUE(audio.start());
    ASSERT_TRUE(audio.playing());
    audio.prepare("song-a", shared_program_of(one_tone_song));
    EXPECT_FALSE(audio.playing()) << "prepare stops the song";
    EXPECT_EQ(first_buffer(audio), first);
    ASSERT_TRUE(audio.start());
    EXPECT_TRUE(audio.playing()) << "the kept render plays again";
    audio.prepare("song-b", shared_program_of(one_tone_song));
    EXPECT_NE(first_buffer(audio), first);
}

TEST(Audio, PositionFallsBackWhenNotPlaying) {
    Audio audio(SoundSystem::offline(512), 1.0f);
    EXPECT_EQ(audio.position(42.5f), 42.5f);
    ASSERT_TRUE(audio.start());  // nothing prepared: nothing happens
    EXPECT_FALSE(audio.playing());
    audio.prepare("k", shared_program_of(one_tone_song));
    EXPECT_EQ(audio.position(42.5f), 42.5f);
    ASSERT_TRUE(audio.start());
    ASSERT_TRUE(audio.playing());
    render(audio.system(), 24000);
    audio.update();
    EXPECT_GT(audio.position(42.5f), 0.4f);
    EXPECT_LT(audio.position(42.5f), 0.55f);
    audio.pause();
    render(audio.system(), 2400);  // the music fades out over 30 ms
    audio.update();
    const float clock = audio.position(42.5f);
    render(audio.system(), 4800);
    EXPECT_EQ(audio.position(42.5f), clock);
    audio.stop();
    EXPECT_EQ(audio.position(42.5f), 42.5f);
}

TEST(Audio, VolumeSettingBecomesTheGain) {
    Audio audio(SoundSystem::offline(512), 0.5f);
    EXPECT_NEAR(audio.gain(), 0.1f, 1e-6f);
    audio.set_volume(0.0f);
    EXPECT_EQ(audio.gain(), 0.0f);
    audio.cue(1);
    const std::vector<float> out = render(audio.system(), 9600);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "a cue at gain 0 is silent";
    audio.set_volume(1.0f);
    EXPECT_EQ(audio.gain(), 1.0f);
}

// Rising zero crossings of the left channel, interpolated.
std::vector<double> rising_crossings(const std::vector<float>& stereo) {
    std::vector<double> at;
    for (std::size_t f = 1; f < stereo.size() / 2; ++f) {
        const float a = stereo[2 * (f - 1)], b = stereo[2 * f];
        if (a < 0.0f && b >= 0.0f) at.push_back(static_cast<double>(f - 1) + a / (a - b));
    }
    return at;
}

TEST(Audio, CueOnePlaysNinetyMillisecondsAt990Hz) {
    const Audio::CueTone tone = Audio::cue_tones[1];
    EXPECT_FLOAT_EQ(tone.seconds, 0.09f);
    EXPECT_FLOAT_EQ(tone.frequency, 990.0f);

    Audio audio(SoundSystem::offline(512), 1.0f);
    audio.cue(1);
    audio.cue(7);  // no such cue: nothing
    const std::vector<float> out = render(audio.system(), 9600);
    // Where it sounds (above a thousandth of its peak) at 48000 Hz.
    float top = 0.0f;
    for (float s : out) top = std::max(top, std::fabs(s));
    ASSERT_GT(top, 0.05f);
    std::size_t first = out.size(), last = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::fabs(out[i]) > 0.001f * top) {
            first = std::min(first, i / 2);
            last = i / 2;
        }
    }
    const double length = static_cast<double>(last - first + 1) / 48000.0;
    EXPECT_NEAR(length, 0.09, 0.006);
    const std::vector<double> at = rising_crossings(out);
    ASSERT_GT(at.size(), 20u);
    EXPECT_NEAR((at.size() - 1) * 48000.0 / (at.back() - at.front()), 990.0, 2.0);

    // The voice itself: 0.09 s at 44100 Hz.
    Voice voice =
        Tone::make(std::chrono::nanoseconds(90'000'000), tone.frequency, 0.0f, 0.12f, 0.9995f);
    EXPECT_EQ(voice.render().size(), 3969u);
}

TEST(Audio, SongUpdateFollowsTheSongToItsEnd) {
    Audio audio(SoundSystem::offline(512), 1.0f);
    audio.prepare("k",
                  shared_program_of(
                      "# Songs\n\n## main\ntempo 240\nlength 2\nlayer tone\n\n# Layers\n\n## tone\n"
                      "sine 0 0 2\n"));
    ASSERT_TRUE(audio.start());
    ASSERT_TRUE(audio.playing());
    for (int i = 0; i < 200 && !audio.player().finished(); ++i) {
        render(audio.system(), 480);
        audio.update();
    }
    EXPECT_TRUE(audio.player().finished()) << "a song without jumps ends its mix";
    // Its sink has nothing left to play: silence once the converter's tail is
    // out, exact zeros and no denormals (they would slow the audio thread down).
    render(audio.system(), 4800);
    const std::vector<float> out = render(audio.system(), 4800);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

}  // namespace
}  // namespace velorin
