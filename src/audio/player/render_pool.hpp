#pragma once
// The worker threads that song renders run on, owned by the player that
// starts them. Shutting the pool down cancels every render it still holds and
// joins its threads, so no render outlives its owner.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velorin {

// One unit of work for the pool. `run` does it; `cancel` asks a running
// `run` to stop soon; `drop` finishes a job that never ran (its waiters wake).
// Called on a pool worker, except `cancel`, which any thread may call.
class PoolJob {
  public:
    virtual ~PoolJob() = default;
    virtual void run() = 0;
    virtual void cancel() = 0;
    virtual bool cancelled() const = 0;
    virtual void drop() = 0;
};

// Submitted to by its owner's thread, run by its own workers; the queue and
// the worker list sit under one mutex that only non-real-time threads take.
class RenderPool {
  public:
    // Renders that run at once; more wait in the queue. Each render starts
    // its own scoped worker per layer.
    static constexpr std::size_t default_workers = 4;

    explicit RenderPool(std::size_t max_workers = default_workers);
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;
    // Drops the jobs still queued, cancels the running ones and joins.
    ~RenderPool();

    // Queues the job; a worker is started when none is idle and the limit
    // allows. When no thread can be started and none runs, the job runs here.
    void submit(std::shared_ptr<PoolJob> job);

    // Workers started so far (they stay until the pool goes).
    std::size_t workers() const;

  private:
    void work();

    const std::size_t max_workers_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PoolJob>> queue_;
    std::vector<std::shared_ptr<PoolJob>> running_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace velorin
