#pragma once
// The worker threads of live capture (one per screenshot, one per finished
// recording) and the channel on which they report back.
#include <atomic>
#include <deque>
#include <functional>  // std::move_only_function
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/live/report.hpp"

namespace velorin::capture {

// Unbounded, many senders, one receiver; every member is guarded by the mutex.
class ReportChannel {
  public:
    void send(Report report);
    // Everything sent so far, in order.
    std::vector<Report> take();

  private:
    std::mutex mutex_;
    std::deque<Report> reports_;
};

// Used by the event-loop thread; each worker owns what it works on and only
// talks back through the channel.
class Workers {
  public:
    explicit Workers(std::shared_ptr<ReportChannel> channel) : channel_(std::move(channel)) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() { join(); }

    // Runs `work` on a thread of its own and sends its report.
    void start(std::move_only_function<Report()> work);
    // Joins (at once) the workers that have finished.
    void forget_finished();
    void join();
    bool running() const { return !workers_.empty(); }

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set by the worker, read by the owner
    };
    std::shared_ptr<ReportChannel> channel_;
    std::vector<Worker> workers_;
};

}  // namespace velorin::capture
