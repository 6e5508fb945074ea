#pragma once
// A song rendered ahead of playback on a thread of its own: every layer of
// one song of a program, one worker per layer. The game thread polls it
// without blocking; it can be played again and again (its buffers are
// shared with each mix by reference count).
#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/render/song_render.hpp"

namespace velorin {

class SongRender {
  public:
    // Starts rendering `request.song` of the program on a new thread (here,
    // when no thread can be started) and returns at once.
    static SongRender start(std::shared_ptr<const SongProgram> program, SongRenderRequest request,
                            float start_beat);

    SongRender(SongRender&&) noexcept = default;
    SongRender& operator=(SongRender&&) noexcept = default;
    // A render still running when its last owner goes is abandoned.
    ~SongRender();

    // True once the result (buffers or error) has arrived.
    bool is_ready() const;
    // Blocks until the result has arrived.
    void wait() const;
    // The result; waits for it.
    const std::expected<RenderedSong, PlayerError>& result() const;
    // 0 while rendering, 1 once the result has arrived.
    float progress() const { return is_ready() ? 1.0f : 0.0f; }
    // Notes rendered so far as a fraction of those expanded (a loading bar).
    float fraction() const;

    const std::shared_ptr<const SongProgram>& program() const { return program_; }
    const std::string& song() const { return song_; }
    float start_beat() const { return start_beat_; }

  private:
    struct Job {
        std::mutex lock;
        std::condition_variable arrived;
        bool done = false;
        std::optional<std::expected<RenderedSong, PlayerError>> result;
        std::atomic<bool> cancel{false};
        RenderProgress progress;
    };

    SongRender() = default;

    std::shared_ptr<const SongProgram> program_;
    std::string song_;
    float start_beat_ = 0.0f;
    std::shared_ptr<Job> job_;
};

}  // namespace velorin
