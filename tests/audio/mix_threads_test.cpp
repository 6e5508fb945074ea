// The output callback on a thread of its own, as the device would run it,
// while the game thread steers the player: start, mid-song and end-of-song
// jumps through a transition, pause and resume, volume and speed, capture,
// stop and start again. The ThreadSanitizer build (make tsan) checks every
// access the two threads share; every build checks that the output stays
// sound and the songs move on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/player/song_player.hpp"
#include "audio/system/sound_system.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

const std::string track = R"(# Songs

## first
tempo 240
length 8
layer Loop
layer Lead
@jump-at 4 middle 2
@jump second

## middle
tempo 240
length 4
layer Lead
@jump second via rise sound sine

## second
tempo 240
length 4
layer Loop
@jump second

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

// Pulls the system's output on its own thread, a block at a time, paced a few
// times faster than a device would.
class CallbackThread {
  public:
    explicit CallbackThread(SoundSystem& system)
        : thread_([this, &system](std::stop_token stop) {
              std::vector<float> block(SoundSystem::default_buffer * 2);
              while (!stop.stop_requested()) {
                  system.render(block);
                  for (const float sample : block) {
                      if (!std::isfinite(sample)) finite_.store(false, std::memory_order_relaxed);
                      if (sample != 0.0f) sound_.store(true, std::memory_order_relaxed);
                  }
                  blocks_.fetch_add(1, std::memory_order_relaxed);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}

    bool finite() const { return finite_.load(std::memory_order_relaxed); }
    bool sound() const { return sound_.load(std::memory_order_relaxed); }
    std::uint64_t blocks() const { return blocks_.load(std::memory_order_relaxed); }

  private:
    // Written by the callback thread, read by the test's thread.
    std::atomic<bool> finite_{true};
    std::atomic<bool> sound_{false};
    std::atomic<std::uint64_t> blocks_{0};
    std::jthread thread_;  // last: stopped and joined before the flags go
};

TEST(MixThreads, GameThreadSteersThePlayerWhileTheCallbackRuns) {
    auto system = SoundSystem::offline(SoundSystem::default_buffer);
    const auto program = shared_program_of(track);
    std::set<std::string> entered;
    std::vector<float> captured;
    std::uint64_t blocks = 0;
    {
        SongPlayer player(*system);
        CallbackThread callback(*system);
        SongRender render = player.prepare(program);
        render.wait();
        system->capture().start();
        // One game frame every 10 ms for a little over a second.
        for (int frame = 0; frame < 120; ++frame) {
            switch (frame) {
                case 0:
                case 70: {
                    auto started = player.play_prepared(render);
                    ASSERT_TRUE(started.has_value()) << started.error().display();
                    break;
                }
                case 20:
                    player.pause();
                    break;
                case 25:
                    player.resume();
                    break;
                case 60:
                    player.stop();
                    break;
                case 100:
                    system->capture().stop();
                    break;
                default:
                    break;
            }
            player.set_master_volume(0.5f + 0.5f * static_cast<float>(frame % 10) / 10.0f);
            player.set_speed(frame % 40 < 20 ? 1.0f : 1.25f);
            auto updated = player.update();
            EXPECT_TRUE(updated.has_value()) << updated.error().display();
            if (auto song = player.current_song()) entered.insert(*song);
            (void)player.position();
            system->capture().take_into(captured);
            system->collect();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        player.stop();
        blocks = callback.blocks();
        EXPECT_TRUE(callback.finite());
        EXPECT_TRUE(callback.sound());
    }
    system->collect();
    EXPECT_GT(blocks, 100u) << "the callback ran throughout";
    EXPECT_TRUE(entered.contains("first"));
    EXPECT_TRUE(entered.contains("middle")) << "the mid-song jump was taken";
    EXPECT_TRUE(entered.contains("second")) << "the end-of-song jump was taken";
    EXPECT_FALSE(captured.empty());
}

}  // namespace
}  // namespace velorin
