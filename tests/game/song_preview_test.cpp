// The song list's preview: where its excerpt lies and how it fades, the
// looped source and its stop, and the player's timing through an offline
// sound system: nothing for half a second, no render for a song passed
// quickly, a render in flight dropped when the highlight moves, and the
// preview of the real game heard fading in and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/system/sound_system.hpp"
#include "game/preview/excerpt.hpp"
#include "game/preview/loop_source.hpp"
#include "game/preview/player.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

using namespace std::chrono_literals;

// Root mean square level of the samples, summed in double. An empty span gives 0 instead of a
// division by zero.
double rms(std::span<const float> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float x : samples) sum += double{x} * x;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(PreviewExcerpt, StartsAtThePreviewSecondElseAThirdInAndEndsWithTheSong) {
    struct Case {
        float length;
        std::optional<float> chosen;
        float start;
        const char* shows;
    };
    // The excerpt lasts 12 s and should end within the song. A start at 95 s of 100 is moved back
    // to 100 - 12 = 88; 35 % of 20 s is 7, and 7 + 12 = 19 still fits; for 8 s the latest start
    // would be negative, so it becomes 0.
    for (const Case c : {Case{100, std::nullopt, 35, "35 % of the length"},
                         Case{100, 50.0f, 50, "the @preview second"},
                         Case{100, 95.0f, 88, "moved back to end with the song"},
                         Case{20, std::nullopt, 7, "35 % when 12 s still fit"},
                         Case{8, std::nullopt, 0, "a song shorter than the excerpt"},
                         Case{0, 5.0f, 0, "no length"}}) {
        EXPECT_FLOAT_EQ(preview::excerpt_start(c.length, c.chosen), c.start) << c.shows;
    }
}

TEST(PreviewExcerpt, FadesInOverHalfASecondAndOutOverOne) {
    // At 1000 frames a second one frame is one millisecond, so the frame numbers below read as
    // times.
    constexpr unsigned rate = 1000;
    const std::vector<float> mix(2 * 20 * rate, 1.0f);  // 20 s of full level
    const std::vector<float> clip = preview::excerpt(mix, rate, 5.0f);
    ASSERT_EQ(clip.size(), 2u * 12 * rate);
    // Samples are interleaved in pairs, so frame n starts at sample 2n; this reads its first
    // channel.
    const auto at = [&](std::size_t frame) { return clip[2 * frame]; };
    EXPECT_FLOAT_EQ(at(0), 0.0f);
    // Frame 250 is halfway through the 500 frames of the fade in.
    EXPECT_NEAR(at(250), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(at(500), 1.0f);
    EXPECT_FLOAT_EQ(at(6000), 1.0f);
    // Counted from the end, this is the middle of the last second, where the fade out has come
    // down to half.
    EXPECT_NEAR(at(12000 - 1 - 500), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(at(12000 - 1), 0.0f) << "the loop starts again from silence";
    // From 15 s into a mix of 20 s only 5 s are left, so the clip is shorter than 12 s and is not
    // padded.
    const std::vector<float> tail = preview::excerpt(mix, rate, 15.0f);
    EXPECT_EQ(tail.size(), 2u * 5 * rate) << "a mix that ends first gives what it has";
}

TEST(PreviewLoop, LoopsUntilStoppedThenFadesOutAndEnds) {
    constexpr unsigned rate = 1000;
    auto clip = std::make_shared<std::vector<float>>();
    // The first channel rises by 0.01 a frame and the second is its negative, so an output value
    // shows both which frame and which channel it came from.
    for (int i = 0; i < 100; ++i) clip->insert(clip->end(), {0.01f * i, -0.01f * i});
    auto control = std::make_shared<preview::LoopControl>();
    control->gain = 0.5f;
    preview::LoopSource source(clip, rate, control);
    std::vector<float> out(2 * 250);
    ASSERT_EQ(source.fill(out), 250u);
    // Frame 120 of the output is frame 120 - 100 = 20 of the clip, whose value 0.2 is halved by
    // the gain.
    EXPECT_FLOAT_EQ(out[2 * 120], 0.5f * 0.2f) << "frame 20 again after the loop";
    EXPECT_FLOAT_EQ(out[2 * 120 + 1], -0.5f * 0.2f);
    control->stop = true;
    // The stop takes effect at the next fill, which returns fewer frames than it has room for;
    // that short count marks the end of the source.
    const std::size_t left = source.fill(out);
    EXPECT_LT(left, 250u);
    EXPECT_NEAR(static_cast<double>(left), preview::LoopSource::stop_seconds * rate, 2)
        << "40 ms of fade";
    EXPECT_TRUE(control->ended);
    EXPECT_EQ(source.fill(out), 0u) << "and stays ended";
}

// A render the test lets finish (or that ends when cancelled), of a clip of
// two seconds at a steady level.
class FakeRender {
  public:
    // The returned function keeps a pointer to this object, so the object must outlive the player
    // that calls it. The tests declare it before the player, which destroys it after.
    preview::Player::Render render() {
        return [this](const std::filesystem::path&,
                      const std::atomic<bool>* cancel) -> std::expected<preview::Clip, GameError> {
            ++started_;
            while (!release_ && !cancel->load()) std::this_thread::sleep_for(1ms);
            // Cancelling is checked after the wait, so a cancelled render fails even if it was
            // released at the same time.
            if (cancel->load()) {
                ++cancelled_;
                return std::unexpected(GameError("the render was cancelled"));
            }
            const std::vector<float> mix(2 * 2 * 44100, 0.5f);
            // The clip goes through the real excerpt function, so it carries the fade in that the
            // tests listen for.
            auto samples =
                std::make_shared<const std::vector<float>>(preview::excerpt(mix, 44100, 0.0f));
            return preview::Clip{samples, 44100, 0.0f};
        };
    }
    // These are atomic because the render runs on a worker while the test sets and reads them.
    std::atomic<bool> release_{false};
    std::atomic<int> started_{0};
    std::atomic<int> cancelled_{0};
};

class PreviewPlayer : public ::testing::Test {
  protected:
    // One step of 1/60 s at game time `now`, the output pulled.
    void step(preview::Player& player, double now) {
        player.step(now, system_.get(), 1.0f);
        // 800 frames are 1/60 s at 48000 frames a second, which keeps the sound in pace with the
        // game time.
        std::vector<float> out(2 * 800);
        system_->render(out);
        heard_.insert(heard_.end(), out.begin(), out.end());
    }
    // Steps until the player plays something, at most a second of wall time.
    double step_until_playing(preview::Player& player, double now) {
        // The sleep gives the worker real time to finish while the game time moves on by 1/60 s a
        // turn. The new time is returned so that the caller's clock can go on from there.
        for (int i = 0; i < 200 && !player.playing_song(); ++i) {
            std::this_thread::sleep_for(5ms);
            step(player, now += 1.0 / 60);
        }
        return now;
    }

    std::unique_ptr<SoundSystem> system_ = SoundSystem::offline(256);
    std::vector<float> heard_;
};

TEST_F(PreviewPlayer, WaitsHalfASecondAndRendersNoSongPassedOnTheWay) {
    FakeRender fake;
    fake.release_ = true;
    preview::Player player(fake.render());
    double now = 0;
    // Three songs passed 0.3 s apart: none is rendered.
    for (std::size_t song : {0u, 1u, 2u}) {
        player.highlight(song, "song.track", now);
        // 18 steps are 0.3 s, less than the half second wait, and each new highlight starts the
        // wait again.
        for (int i = 0; i < 18; ++i) step(player, now += 1.0 / 60);
    }
    EXPECT_EQ(player.renders_started(), 0u);
    player.highlight(3, "song.track", now);
    const double highlighted = now;
    while (now - highlighted < 0.49) step(player, now += 1.0 / 60);
    EXPECT_EQ(player.renders_started(), 0u) << "not before half a second";
    // The loop ends after 30 steps, at about 0.5 s; two more bring the time to about 0.533 s,
    // clear of the limit.
    step(player, now += 1.0 / 60);
    step(player, now += 1.0 / 60);
    EXPECT_EQ(player.renders_started(), 1u);
    now = step_until_playing(player, now);
    EXPECT_EQ(player.playing_song(), 3u);
    // The step that started it mixed its first 1/60 s; nothing before.
    EXPECT_LT(rms(std::span<const float>(heard_).first(heard_.size() - 2 * 800)), 1e-6)
        << "nothing heard before the preview";

    // It plays, fading in, until the highlight moves; then it stops.
    heard_.clear();
    for (int i = 0; i < 60; ++i) step(player, now += 1.0 / 60);
    const std::span<const float> heard(heard_);
    // Frame 28800 is 0.6 s in, after the fade in of half a second is over, so the second stretch
    // has the full level.
    EXPECT_LT(rms(heard.subspan(0, 2 * 4800)), rms(heard.subspan(2 * 28800, 2 * 4800)) / 2)
        << "the first 0.1 s is quieter than 0.6 s in";
    EXPECT_GT(rms(heard.subspan(2 * 28800, 2 * 4800)), 0.3);
    player.highlight(std::nullopt, {}, now);
    heard_.clear();
    for (int i = 0; i < 12; ++i) step(player, now += 1.0 / 60);
    // The first 4800 frames are skipped, which leaves 0.1 s for the fade out of 40 ms.
    EXPECT_LT(rms(std::span<const float>(heard_).subspan(2 * 4800)), 1e-6)
        << "silent within 0.1 s of the highlight moving";
    EXPECT_FALSE(player.playing_song());
}

TEST_F(PreviewPlayer, ARenderForASongNoLongerHighlightedIsDropped) {
    // The render is not released, so it stays in flight until it is cancelled.
    FakeRender fake;
    preview::Player player(fake.render());
    double now = 0;
    player.highlight(0, "a.track", now);
    while (now < 0.52) step(player, now += 1.0 / 60);
    ASSERT_EQ(player.rendering_song(), 0u);
    player.highlight(1, "b.track", now);
    EXPECT_EQ(player.renders_dropped(), 1u);
    EXPECT_FALSE(player.rendering_song()) << "its render no longer counts";
    // The game time stands still here, so the wait of the second song does not run on while the
    // worker notices the cancelling.
    for (int i = 0; i < 200 && fake.cancelled_ == 0; ++i) {
        std::this_thread::sleep_for(1ms);
        step(player, now);
    }
    EXPECT_EQ(fake.cancelled_, 1) << "the worker was told to stop";
    fake.release_ = true;
    now = step_until_playing(player, now);
    EXPECT_EQ(player.playing_song(), 1u);
    // One render was dropped and one was played.
    EXPECT_EQ(player.renders_started(), 2u);
}

TEST_F(GameTest, TheSongPreviewRowSwitchesPreviewsOffAndOn) {
    auto g = game(1, true);
    g->show(Screen::Settings, settings_rows, static_cast<std::size_t>(Setting::Preview));
    ASSERT_TRUE(g->menu().settings().preview) << "on by default";
    g->activate(static_cast<std::size_t>(Setting::Preview));
    EXPECT_FALSE(g->menu().settings().preview);
    // A new SaveDir reads the settings from disk, so the check does not rest on what the game
    // holds in memory.
    EXPECT_FALSE(SaveDir(root_ / "save").load_settings().preview) << "saved at once";
    // With two states, a step to the left switches the row just as activating it does.
    g->adjust_setting(Setting::Preview, -1);
    EXPECT_TRUE(g->menu().settings().preview);
}

TEST_F(GameTest, TheGamePlaysThePreviewOfTheHighlightedSongAndStopsItOnLeaving) {
    // A steady tone over 40 s, so that the excerpt (14 s in) has sound throughout.
    std::string held =
        "# Meta\ntitle Held\n\n# Songs\n## main\ntempo 60\nlength 40\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    // Notes of two beats start every two beats, so each begins where the last one ends and the
    // tone has no gaps.
    for (int beat = 0; beat < 40; beat += 2) held += "sine " + std::to_string(beat) + " 0 2\n";
    std::vector<songs::LibrarySong> list{song("held.track", held), song("held2.track", held)};
    Game game(Config::builtin(), {}, std::move(list), std::nullopt, offline_audio);
    SoundRun sound(game);
    game.open_songs();
    sound.recording = true;
    // 27 steps are 0.45 s, just short of the half second wait.
    for (int i = 0; i < 27; ++i) sound.step();
    EXPECT_EQ(game.preview().renders_started(), 0u);
    EXPECT_LT(rms(sound.output), 1e-6);
    // This time the game's own render does the work, so the loop allows it up to 1.5 s of sleep.
    for (int i = 0; i < 300 && !game.preview().playing_song(); ++i) {
        std::this_thread::sleep_for(5ms);
        sound.step();
    }
    ASSERT_EQ(game.preview().playing_song(), game.highlighted_song());
    sound.output.clear();
    for (int i = 0; i < 60; ++i) sound.step();
    const std::span<const float> heard(sound.output);
    EXPECT_GT(rms(heard.subspan(2 * 38400, 2 * 4800)), 0.01) << "heard 0.8 s in";
    EXPECT_LT(rms(heard.subspan(0, 2 * 2400)), rms(heard.subspan(2 * 38400, 2 * 4800)) / 2)
        << "fading in";

    // Leaving the list stops it.
    tap(game, Key::Escape);
    sound.output.clear();
    for (int i = 0; i < 30; ++i) sound.step();
    // The first 9600 frames, 0.2 s, are left out to let the preview fade away.
    EXPECT_LT(rms(std::span<const float>(sound.output).subspan(2 * 9600)), 1e-6);
    EXPECT_FALSE(game.preview().playing_song());

    // With previews off nothing is rendered.
    Game quiet(Config::builtin(), {}, {song("held.track", held)}, std::nullopt, offline_audio);
    quiet.disable_previews();
    SoundRun quiet_sound(quiet);
    quiet.open_songs();
    // 90 steps are 1.5 s, three times the wait after which a preview would be rendered.
    for (int i = 0; i < 90; ++i) quiet_sound.step();
    EXPECT_EQ(quiet.preview().renders_started(), 0u);
}

}  // namespace
}  // namespace velorin::testing
