/*
 * Runs each piece of work on its own thread, which sends a report and then raises a flag that lets
 * the owner join it without a long wait.
 */
#include "capture/live/workers.hpp"

#include <algorithm>
#include <system_error>

namespace velorin::capture {

void ReportChannel::send(Report report) {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
}

std::vector<Report> ReportChannel::take() {
    std::lock_guard lock(mutex_);
    std::vector<Report> taken(std::make_move_iterator(reports_.begin()),
                              std::make_move_iterator(reports_.end()));
    reports_.clear();
    return taken;
}

void Workers::start(std::move_only_function<Report()> work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Shared with the thread's closure, so the work is still here to run in the handler if the
    // thread cannot be created.
    auto shared = std::make_shared<std::move_only_function<Report()>>(std::move(work));
    try {
        std::thread thread([channel = channel_, done, shared] {
            channel->send((*shared)());
            // Set after the send, so a worker seen as done has already delivered its report.
            done->store(true, std::memory_order_release);
        });
        workers_.push_back(Worker{std::move(thread), std::move(done)});
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here, late rather than lost.
        channel_->send((*shared)());
    }
}

void Workers::forget_finished() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load(std::memory_order_acquire)) return false;
        // Joined before it is erased: destroying a joinable `std::thread` ends the program.
        worker.thread.join();
        return true;
    });
}

void Workers::join() {
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
}

}  // namespace velorin::capture
