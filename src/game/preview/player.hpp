#pragma once
// The preview of the song list: half a second after a song is highlighted
// its excerpt is rendered on a worker thread and then looped through the
// sound system until the highlight moves. A song left before its half second
// is never rendered, and a render still running for a song no longer
// highlighted is cancelled and its result dropped. Nothing here waits: the
// game thread only starts renders and looks whether they are done.
#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/preview/loop_source.hpp"
#include "game/preview/render.hpp"

namespace velorin {
class SoundSystem;
}

namespace velorin::preview {

class Player {
  public:
    static constexpr double delay_seconds = 0.5;

    // Renders the excerpt of a song file, giving up when the flag is set.
    using Render = std::function<std::expected<Clip, GameError>(const std::filesystem::path& path,
                                                                const std::atomic<bool>* cancel)>;

    explicit Player(Render render);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    // Cancels a render in progress and waits for the renders to end.
    ~Player();

    // The song highlighted at game time `now` (seconds), none off the list or
    // with previews off; `song` names it among the others.
    void highlight(std::optional<std::size_t> song, const std::filesystem::path& path, double now);
    // Starts the render that is due and plays a finished one, at `gain`;
    // without a system nothing is rendered.
    void step(double now, SoundSystem* system, float gain);
    // Stops the preview and drops what is in flight.
    void stop();

    // What the tests look at.
    std::size_t renders_started() const { return renders_started_; }
    std::size_t renders_dropped() const { return renders_dropped_; }
    std::optional<std::size_t> playing_song() const;
    std::optional<std::size_t> rendering_song() const;

  private:
    struct Flight {
        std::size_t song = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::future<std::expected<Clip, GameError>> result;
    };
    void drop_flight();
    void stop_playing();
    void reap();

    Render render_;
    std::optional<std::size_t> wanted_;
    std::filesystem::path wanted_path_;
    double wanted_since_ = 0;
    bool wanted_failed_ = false;  // its render failed: not tried again until the highlight moves
    std::optional<Flight> flight_;
    std::vector<std::future<std::expected<Clip, GameError>>> retired_;  // cancelled renders
    std::optional<std::size_t> playing_;
    std::shared_ptr<LoopControl> control_;
    // The last clip rendered, played again at once when its song comes back.
    std::optional<std::size_t> kept_song_;
    std::optional<Clip> kept_;
    std::size_t renders_started_ = 0;
    std::size_t renders_dropped_ = 0;
};

}  // namespace velorin::preview
