/*
 * Runs jobs from one queue on threads that are started on demand up to a limit. Workers take a job
 * under the lock but run or drop it outside, so submitting does not wait for a render.
 */
#include "audio/player/render_pool.hpp"

#include <algorithm>
#include <system_error>

namespace velorin {

RenderPool::RenderPool(std::size_t max_workers)
    : max_workers_(std::max<std::size_t>(max_workers, 1)) {}

RenderPool::~RenderPool() {
    std::deque<std::shared_ptr<PoolJob>> queued;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        queued.swap(queue_);
        // Workers enter a job in running_ under this same lock, so a job is either still queued
        // here or gets the cancel.
        for (const auto& job : running_) job->cancel();
    }
    wake_.notify_all();
    for (const auto& job : queued) job->drop();
    for (std::thread& thread : threads_) thread.join();
}

void RenderPool::submit(std::shared_ptr<PoolJob> job) {
    std::unique_lock guard(lock_);
    queue_.push_back(std::move(job));
    // Idle workers are compared with the queue length and not with zero, because one already
    // notified still counts as idle until it wakes. One idle worker and two queued jobs start a
    // second thread if the limit allows.
    if (idle_ >= queue_.size() || threads_.size() >= max_workers_) {
        guard.unlock();
        wake_.notify_one();
        return;
    }
    try {
        threads_.emplace_back([this] { work(); });
        return;
    } catch (const std::system_error&) {
    }
    if (!threads_.empty()) return;  // a worker will come to it
    // No thread at all: the job runs on the caller's thread.
    auto here = std::move(queue_.back());
    queue_.pop_back();
    guard.unlock();
    if (here->cancelled()) {
        here->drop();
    } else {
        here->run();
    }
}

std::size_t RenderPool::workers() const {
    std::lock_guard guard(lock_);
    return threads_.size();
}

void RenderPool::work() {
    std::unique_lock guard(lock_);
    for (;;) {
        ++idle_;
        wake_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_) return;
        std::shared_ptr<PoolJob> job = std::move(queue_.front());
        queue_.pop_front();
        if (job->cancelled()) {
            guard.unlock();
            job->drop();
            guard.lock();
            continue;
        }
        running_.push_back(job);
        guard.unlock();
        job->run();
        guard.lock();
        // Removed only after run returns, so that the destructor can cancel the job up to then.
        std::erase(running_, job);
    }
}

}  // namespace velorin
