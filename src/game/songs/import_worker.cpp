/*
 * Runs queued imports one after another through a single future: `add` starts one when none is
 * held, and `take` collects a finished result and starts the next, so the queue moves on only when
 * `take` is called.
 */
#include "game/songs/import_worker.hpp"

#include <chrono>
#include <utility>

namespace velorin::songs {

void ImportWorker::add(std::filesystem::path path, std::filesystem::path save_dir) {
    queued_.push_back({std::move(path), std::move(save_dir)});
    if (!running_.valid()) start_next();
}

void ImportWorker::start_next() {
    if (queued_.empty()) return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    running_path_ = job.path;
    running_ = std::async(std::launch::async,
                          [job = std::move(job)] { return import_file(job.path, job.save_dir); });
}

std::optional<ImportWorker::Finished> ImportWorker::take() {
    if (!running_.valid()) return std::nullopt;
    if (running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    Finished finished{std::move(running_path_), running_.get()};
    // Comes after `get()`, since starting a job overwrites `running_path_` and `running_`.
    start_next();
    return finished;
}

}  // namespace velorin::songs
