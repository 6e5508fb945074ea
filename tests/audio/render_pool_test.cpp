// The pool that song renders run on: renders run side by side up to its
// limit, a job cancelled before its turn is dropped without running, and
// shutting the pool down cancels what runs, drops what waits and joins, so
// that no render outlives the player that started it.
#include "audio/player/render_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "audio/player/prepared_song.hpp"
#include "audio/player/song_player.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// Polls `done` for up to ten seconds (a fault shows as a failure, not a hang).
template <class Done>
bool eventually(const Done& done) {
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A job that runs until it is cancelled, or until `others` jobs of its kind
// have started beside it; records what the pool did with it.
struct Probe final : PoolJob {
    std::atomic<int>* started_together = nullptr;
    int others = -1;  // -1: only a cancel ends it
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0};
    std::atomic<int> drops{0};
    std::atomic<bool> finished{false};

    void run() override {
        runs.fetch_add(1);
        if (started_together) started_together->fetch_add(1);
        while (!stop.load()) {
            if (others >= 0 && started_together && started_together->load() > others) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        finished.store(true);
    }
    void cancel() override { stop.store(true); }
    bool cancelled() const override { return stop.load(); }
    void drop() override { drops.fetch_add(1); }
};

TEST(RenderPool, RunsJobsSideBySideUpToItsLimitAndReusesItsWorkers) {
    constexpr int limit = 3;
    RenderPool pool(limit);
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> together{0};
        std::vector<std::shared_ptr<Probe>> probes;
        for (int i = 0; i < limit; ++i) {
            auto probe = std::make_shared<Probe>();
            probe->started_together = &together;
            probe->others = limit - 1;  // ends only once all of them run at once
            probes.push_back(probe);
            pool.submit(probe);
        }
        for (const auto& probe : probes) {
            EXPECT_TRUE(eventually([&] { return probe->finished.load(); }))
                << "round " << round << ": the jobs did not all run at once";
        }
    }
    EXPECT_EQ(pool.workers(), static_cast<std::size_t>(limit));
}

TEST(RenderPool, JobCancelledBeforeItsTurnIsDroppedWithoutRunning) {
    RenderPool pool(1);
    auto busy = std::make_shared<Probe>();
    auto waiting = std::make_shared<Probe>();
    auto after = std::make_shared<Probe>();
    pool.submit(busy);
    ASSERT_TRUE(eventually([&] { return busy->runs.load() == 1; }));
    pool.submit(waiting);
    pool.submit(after);
    waiting->cancel();
    busy->cancel();
    ASSERT_TRUE(eventually([&] { return after->runs.load() == 1; }));
    EXPECT_EQ(waiting->runs.load(), 0);
    EXPECT_EQ(waiting->drops.load(), 1);
    after->cancel();
}

TEST(RenderPool, ShutdownCancelsRunningJobsDropsWaitingOnesAndJoins) {
    std::vector<std::shared_ptr<Probe>> running, waiting;
    {
        RenderPool pool(2);
        for (int i = 0; i < 2; ++i) {
            running.push_back(std::make_shared<Probe>());
            pool.submit(running.back());
        }
        ASSERT_TRUE(eventually([&] { return running[0]->runs == 1 && running[1]->runs == 1; }));
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_shared<Probe>());
            pool.submit(waiting.back());
        }
    }
    for (const auto& probe : running) {
        EXPECT_TRUE(probe->finished.load()) << "a running job outlived the pool";
        EXPECT_EQ(probe->drops.load(), 0);
    }
    for (const auto& probe : waiting) {
        EXPECT_EQ(probe->runs.load(), 0);
        EXPECT_EQ(probe->drops.load(), 1);
    }
}

TEST(SongRender, ARenderWhosePoolWentFirstEndsCancelled) {
    std::optional<RenderPool> pool(std::in_place, 1);
    auto busy = std::make_shared<Probe>();
    pool->submit(busy);
    SongRenderRequest request;
    request.song = "main";
    const SongRender render =
        SongRender::start(*pool, shared_program_of(one_tone_song), request, 0.0f);
    pool.reset();
    ASSERT_TRUE(render.is_ready());
    ASSERT_FALSE(render.result().has_value());
    EXPECT_EQ(render.result().error().display(), render_cancelled().display());
}

TEST(SongRender, RendersOfAPlayerHaveEndedOnceThePlayerIsGone) {
    auto system = SoundSystem::offline(512);
    std::vector<SongRender> renders;
    {
        SongPlayer player(*system);
        for (int i = 0; i < 8; ++i)
            renders.push_back(player.prepare(shared_program_of(one_tone_song)));
    }
    for (const SongRender& render : renders) {
        EXPECT_TRUE(render.is_ready()) << "a render still runs after its player went";
    }
    // Renders that had their turn before the player went are whole.
    SongPlayer player(*system);
    SongRender render = player.prepare(shared_program_of(one_tone_song));
    ASSERT_TRUE(render.result().has_value()) << render.result().error().display();
    EXPECT_EQ(render.result()->buffers.size(), 1u);
}

}  // namespace
}  // namespace velorin
