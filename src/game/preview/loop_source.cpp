/*
 * Plays a shared clip round and round, taking volume and stop requests from a shared control and
 * reporting the end through it. `fill` returns the frames it wrote; once a stop has faded out or
 * the clip proves empty, later calls return 0.
 */
#include "game/preview/loop_source.hpp"

#include <algorithm>

namespace velorin::preview {

LoopSource::LoopSource(std::shared_ptr<const std::vector<float>> clip, unsigned rate,
                       std::shared_ptr<LoopControl> control)
    : clip_(std::move(clip)), control_(std::move(control)), rate_(rate) {}

std::size_t LoopSource::fill(std::span<float> out) {
    const std::vector<float>& clip = *clip_;
    const std::size_t clip_frames = clip.size() / 2;
    if (ended_ || clip_frames == 0) {
        if (!ended_) control_->ended.store(true, std::memory_order_release);
        ended_ = true;
        return 0;
    }
    // Both are read once per call, so a new volume or a stop request takes effect with the next
    // buffer.
    const float gain = control_->gain.load(std::memory_order_relaxed);
    const bool stop = control_->stop.load(std::memory_order_acquire);
    // The drop per frame that takes the level down by 1 in `stop_seconds`.
    const float step = 1.0f / (stop_seconds * static_cast<float>(rate_));
    const std::size_t frames = out.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        if (stop) {
            stopping_ -= step;
            if (stopping_ <= 0.0f) {
                ended_ = true;
                control_->ended.store(true, std::memory_order_release);
                // Frames from `i` on are left unwritten; the returned count is how the caller
                // learns that.
                return i;
            }
        }
        const float g = gain * stopping_;
        out[2 * i] = clip[2 * at_] * g;
        out[2 * i + 1] = clip[2 * at_ + 1] * g;
        if (++at_ == clip_frames) at_ = 0;
    }
    return frames;
}

}  // namespace velorin::preview
