#pragma once
// A song rendered ahead of playback on a worker of a RenderPool: every layer
// of one song of a program, one scoped worker per layer. The game thread
// polls it without blocking; it can be played again and again (its buffers
// are shared with each mix by reference count).
#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/player/render_pool.hpp"
#include "audio/render/song_render.hpp"

namespace velorin {

class SongRender {
  public:
    // Queues the render of `request.song` of the program on the pool and
    // returns at once. When the pool goes first, the render ends as
    // cancelled ("the render was cancelled").
    static SongRender start(RenderPool& pool, std::shared_ptr<const SongProgram> program,
                            SongRenderRequest request, float start_beat);

    SongRender(SongRender&&) noexcept = default;
    // The render replaced is cancelled like one destroyed.
    SongRender& operator=(SongRender&& other) noexcept;
    // A render still queued or running when its last owner goes is
    // cancelled; nothing waits for it.
    ~SongRender();

    // True once the result (buffers or error) has arrived.
    bool is_ready() const;
    // Blocks until the result has arrived.
    void wait() const;
    // The result; waits for it.
    const std::expected<RenderedSong, PlayerError>& result() const;
    // Notes rendered so far as a fraction of those expanded (a loading bar).
    float fraction() const;

    const std::shared_ptr<const SongProgram>& program() const { return program_; }
    const std::string& song() const { return song_; }
    float start_beat() const { return start_beat_; }

  private:
    // Shared by the game thread (polls, waits, cancels) and the pool worker
    // that renders it; the result is written once under `lock`.
    struct Job final : PoolJob {
        std::shared_ptr<const SongProgram> program;
        SongRenderRequest request;
        std::mutex lock;
        std::condition_variable arrived;
        bool done = false;
        std::optional<std::expected<RenderedSong, PlayerError>> result;
        std::atomic<bool> stop{false};
        RenderProgress progress;

        void run() override;
        void cancel() override { stop.store(true, std::memory_order_relaxed); }
        bool cancelled() const override { return stop.load(std::memory_order_relaxed); }
        void drop() override;
        void finish(std::expected<RenderedSong, PlayerError> value);
    };

    SongRender() = default;
    void abandon();

    std::shared_ptr<const SongProgram> program_;
    std::string song_;
    float start_beat_ = 0.0f;
    std::shared_ptr<Job> job_;
};

}  // namespace velorin
