/*
 * Runs render_song on a detached thread and passes the outcome back through a Job shared by thread
 * and handle. The result is written once, under the lock and before done is set, so result() can
 * hand out a reference without holding the lock.
 */
#include "audio/player/prepared_song.hpp"

#include <system_error>
#include <thread>

namespace velorin {

SongRender SongRender::start(std::shared_ptr<const SongProgram> program, SongRenderRequest request,
                             float start_beat) {
    SongRender render;
    render.program_ = std::move(program);
    render.song_ = request.song;
    render.start_beat_ = start_beat;
    render.job_ = std::make_shared<Job>();
    // Both pointers reach into the Job; the thread's own reference keeps them valid after the
    // SongRender is gone.
    request.cancel = &render.job_->cancel;
    request.progress = &render.job_->progress;
    // The thread owns what it reads: the program and the job.
    auto work = [program = render.program_, job = render.job_, request = std::move(request)]() {
        auto result = render_song(*program, request);
        std::lock_guard guard(job->lock);
        job->result = std::move(result);
        job->done = true;
        job->arrived.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // Renders on the calling thread, so the result is already there when start returns.
        work();
    }
    return render;
}

SongRender::~SongRender() {
    if (job_ && !is_ready()) job_->cancel.store(true, std::memory_order_relaxed);
}

bool SongRender::is_ready() const {
    std::lock_guard guard(job_->lock);
    return job_->done;
}

void SongRender::wait() const {
    std::unique_lock guard(job_->lock);
    job_->arrived.wait(guard, [&] { return job_->done; });
}

const std::expected<RenderedSong, PlayerError>& SongRender::result() const {
    wait();
    return *job_->result;
}

float SongRender::fraction() const {
    return job_->progress.fraction();
}

}  // namespace velorin
