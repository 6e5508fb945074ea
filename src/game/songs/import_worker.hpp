#pragma once
// Dropped files are imported one at a time on a thread of their own: reading,
// analysing and copying a large recording never holds up a frame. The game
// thread queues files and takes the finished imports.
#include <deque>
#include <expected>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "game/game_error.hpp"
#include "game/songs/library.hpp"

namespace velorin::songs {

class ImportWorker {
  public:
    struct Finished {
        std::filesystem::path path;  // as dropped
        std::expected<Listing, GameError> listing;
    };

    ImportWorker() = default;
    ImportWorker(const ImportWorker&) = delete;
    ImportWorker& operator=(const ImportWorker&) = delete;
    // Waits for the import in progress; the queued ones are dropped.
    ~ImportWorker() = default;

    // Queues `path` for import into `save_dir`.
    void add(std::filesystem::path path, std::filesystem::path save_dir);
    // The import that has finished since the last call, if any; starts the
    // next queued one.
    std::optional<Finished> take();
    bool busy() const { return running_.valid() || !queued_.empty(); }

  private:
    struct Job {
        std::filesystem::path path;
        std::filesystem::path save_dir;
    };
    void start_next();

    std::deque<Job> queued_;
    std::filesystem::path running_path_;
    std::future<std::expected<Listing, GameError>> running_;
};

}  // namespace velorin::songs
