/*
 * Runs one song render as a pool job whose state is shared with the handle given to the caller.
 * Both the handle and the pool own the job, so a handle can go while a worker is still writing its
 * result. Running and dropping both end in finish, which stores the outcome and wakes the waiters.
 */
#include "audio/player/prepared_song.hpp"

namespace velorin {

SongRender SongRender::start(RenderPool& pool, std::shared_ptr<const SongProgram> program,
                             SongRenderRequest request, float start_beat) {
    SongRender render;
    render.program_ = std::move(program);
    render.song_ = request.song;
    render.start_beat_ = start_beat;
    render.job_ = std::make_shared<Job>();
    Job& job = *render.job_;
    job.program = render.program_;
    job.request = std::move(request);
    // These point into the job itself, so they are set once the request has moved into its final
    // place there.
    job.request.cancel = &job.stop;
    job.request.progress = &job.progress;
    pool.submit(render.job_);
    return render;
}

void SongRender::Job::run() {
    finish(render_song(*program, request));
}

void SongRender::Job::drop() {
    finish(std::unexpected(render_cancelled()));
}

void SongRender::Job::finish(std::expected<RenderedSong, PlayerError> value) {
    {
        std::lock_guard guard(lock);
        result = std::move(value);
        done = true;
    }
    arrived.notify_all();
}

SongRender::~SongRender() {
    abandon();
}

SongRender& SongRender::operator=(SongRender&& other) noexcept {
    if (this != &other) {
        abandon();
        program_ = std::move(other.program_);
        song_ = std::move(other.song_);
        start_beat_ = other.start_beat_;
        job_ = std::move(other.job_);
    }
    return *this;
}

void SongRender::abandon() {
    // The job is null in a handle that was moved from, which then has nothing to cancel.
    if (job_ && !is_ready()) job_->cancel();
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
    // Read without the lock: after done is set, the result is not written again.
    return *job_->result;
}

float SongRender::fraction() const {
    return job_->progress.fraction();
}

}  // namespace velorin
