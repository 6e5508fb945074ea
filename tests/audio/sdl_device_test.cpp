// The device path through SDL's dummy driver: the device opens with the
// requested buffer, its callback pulls the mix (a cue and a song reach the
// capture), and a driver that does not exist gives the error or an absent
// system.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/voice_source.hpp"
#include "audio/player/song_player.hpp"
#include "audio/synth/tone.hpp"
#include "audio/system/sound_system.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

using namespace std::chrono_literals;

// Takes captured samples until `enough` of them arrived or two seconds passed.
std::vector<float> captured(SoundSystem& system, std::size_t enough) {
    std::vector<float> all;
    const auto until = std::chrono::steady_clock::now() + 2s;
    // The deadline keeps a device that delivers nothing from hanging the test. The result may then
    // be shorter than `enough`, or longer when the last piece overshoots.
    while (all.size() < enough && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
        const std::vector<float> taken = system.capture().take();
        all.insert(all.end(), taken.begin(), taken.end());
        system.collect();
    }
    return all;
}

float peak(const std::vector<float>& samples) {
    // Starting from 0 makes an empty capture count as silence, so a test expecting sound fails on
    // it.
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

TEST(SdlDevice, DummyDriverPlaysACueAndASong) {
    // SDL reads the driver name when its audio starts, so this must come before the system is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = SoundSystem::try_new();
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    SoundSystem& system = **opened;
    EXPECT_TRUE(system.present());
    EXPECT_EQ(system.buffer_frames(), SoundSystem::default_buffer);
    // One buffer of 256 frames at 48000 Hz, about 5.3 ms. The LL suffix keeps the product from
    // overflowing a 32-bit int.
    EXPECT_EQ(system.output_latency(), std::chrono::nanoseconds(256LL * 1'000'000'000 / 48000));

    // Capturing starts before the cue is played so that its beginning is not missed.
    system.capture().start();
    system.play(
        std::make_unique<VoiceSource>(Tone::make(90ms, 990.0f, 0.0f, 0.12f, 0.9995f), 1.0f));
    // This many samples last far longer than the 90 ms cue, so the cue is over before the song is
    // measured.
    EXPECT_GT(peak(captured(system, 48000)), 0.05f) << "the callback pulled the cue";

    const std::vector<NamedSource> sources{
        {"t.track",
         "# Songs\n\n## main\ntempo 120\nlength 1\nlayer t\n\n# Layers\n\n## t\nsine 0 0 1\n"}};
    auto program = SongProgram::from_sources("t.track", sources);
    ASSERT_TRUE(program.has_value());
    SongPlayer player(system);
    SongRender render = player.prepare(std::make_shared<const SongProgram>(*std::move(program)));
    auto started = player.play_prepared(render);
    ASSERT_TRUE(started.has_value()) << started.error().display();
    // Discards what was captured up to here, so the next peak is measured on sound taken after the
    // song started.
    system.capture().take();
    EXPECT_GT(peak(captured(system, 24000)), 0.05f) << "the song's sink is pulled";
    EXPECT_TRUE(player.update().has_value());
    EXPECT_GT(player.position().count(), 0);
    player.stop();
    EXPECT_EQ(system.stream_errors(), 0u);
}

TEST(SdlDevice, MissingDriverIsAnErrorOrAnAbsentSystem) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    auto opened = SoundSystem::try_new();
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().display().starts_with("audio device initialization failed: "))
        << opened.error().display();
    // Where try_new reports the failure, make gives a system that is not present, so callers can
    // go on without sound.
    auto absent = SoundSystem::make();
    EXPECT_FALSE(absent->present());
    // Nothing is asserted here: the call just has to return on a system without a device. A sink,
    // in contrast, is refused.
    absent->play(
        std::make_unique<VoiceSource>(Tone::make(40ms, 660.0f, 0.0f, 0.12f, 0.9995f), 1.0f));
    EXPECT_FALSE(absent->create_sink().has_value());
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace velorin
