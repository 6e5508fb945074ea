#include "audio/system/sink.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

// Controls are read at least this often: 5 ms of 48000 Hz output.
constexpr std::size_t control_frames = 240;

// The sink's input: the queued sources in turn, silence while none is left.
class SourceQueue : public Source {
  public:
    SourceQueue(std::shared_ptr<SourceChannel> queue, SpentQueue* spent)
        : queue_(std::move(queue)), spent_(spent) {}
    ~SourceQueue() override {
        delete current_;
        delete ended_;
    }

    std::size_t fill(std::span<float> out) override {
        const std::size_t frames = out.size() / 2;
        std::size_t done = 0;
        while (done < frames) {
            // No new source is taken until the ended one has found room, so one slot is enough and
            // at most one of the two pointers is set.
            if (ended_ != nullptr && spent_->push(ended_)) ended_ = nullptr;
            if (current_ == nullptr && ended_ == nullptr) {
                if (auto next = queue_->queue.pop()) current_ = *next;
            }
            // Still reports full frames: an empty queue is no end, and a source appended later is
            // picked up by a later call.
            if (current_ == nullptr) {
                std::fill(out.begin() + static_cast<std::ptrdiff_t>(done * 2), out.end(), 0.0f);
                return frames;
            }
            const std::size_t got = current_->fill(out.subspan(done * 2));
            done += got;
            // A short count marks the end: 300 of 512 frames leave 212 for the next source.
            if (done < frames) {
                // Ended: handed back to the game thread, the next one follows.
                Disposable* spent = current_;
                current_ = nullptr;
                if (!spent_->push(spent)) ended_ = spent;
            }
        }
        return frames;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 2; }

  private:
    std::shared_ptr<SourceChannel> queue_;
    SpentQueue* spent_;
    Source* current_ = nullptr;
    Disposable* ended_ = nullptr;  // waiting for room in the spent queue
};

}  // namespace

std::pair<std::unique_ptr<Sink>, SinkHandle> Sink::make(SpentQueue* spent) {
    auto control = std::make_shared<SinkControl>();
    auto queue = std::make_shared<SourceChannel>();
    std::unique_ptr<Sink> sink(new Sink(control, std::make_unique<SourceQueue>(queue, spent)));
    // soxr's buffers grow here, not on the audio thread (the queue is empty:
    // this only pulls silence).
    sink->converter_.prime();
    return {std::move(sink), SinkHandle(std::move(control), std::move(queue))};
}

std::uint32_t fade_frames_for(float seconds) {
    if (!(seconds > 0.0f)) return 1;
    const double frames =
        std::round(static_cast<double>(std::min(seconds, max_sink_fade_seconds)) * output_rate);
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(frames));
}

Sink::Sink(std::shared_ptr<SinkControl> control, std::unique_ptr<Source> queue)
    : control_(std::move(control)), converter_(std::move(queue)) {}

void Sink::apply_fade(std::span<float> part, double target, double step) {
    const std::size_t frames = part.size() / 2;
    std::size_t f = 0;
    for (; f < frames && gain_ != target; ++f) {
        // The last step lands on the target exactly, however the steps added up.
        const double left = target - gain_;
        gain_ = std::abs(left) <= step * (1.0 + 1e-9) ? target : gain_ + std::copysign(step, left);
        const auto gain = static_cast<float>(gain_);
        part[2 * f] *= gain;
        part[2 * f + 1] *= gain;
    }
    if (gain_ == 1.0) return;
    const auto gain = static_cast<float>(gain_);
    for (std::size_t k = 2 * f; k < part.size(); ++k) part[k] *= gain;
}

// Every 5 ms: read the controls, then either the song's frames (sped up or
// slowed down, faded, at the sink's volume) or silence.
std::size_t Sink::fill(std::span<float> out) {
    const std::size_t frames = out.size() / 2;
    if (stopped_) return 0;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(control_frames, frames - done);
        std::span<float> part = out.subspan(done * 2, n * 2);
        const std::uint32_t stop_fade = control_->stop_fade.load(std::memory_order_relaxed);
        const bool paused = control_->paused.load(std::memory_order_relaxed);
        const double target = stop_fade != 0 || paused ? 0.0 : 1.0;
        if (gain_ == 0.0 && target == 0.0) {
            if (stop_fade != 0) {
                stopped_ = true;
                return done;
            }
            // Faded out and paused: the converter is not pulled, the clock rests.
            std::fill(part.begin(), part.end(), 0.0f);
            done += n;
            continue;
        }
        const float speed = control_->speed.load(std::memory_order_relaxed);
        if (speed != speed_) {
            speed_ = speed;
            converter_.set_speed(std::isfinite(speed) ? speed : 1.0f);
        }
        converter_.fill(part);
        apply_fade(part, target, 1.0 / (stop_fade != 0 ? stop_fade : sink_fade_frames));
        const float volume = control_->volume.load(std::memory_order_relaxed);
        if (volume != 1.0f) {
            for (float& sample : part) sample *= volume;
        }
        done += n;
    }
    control_->read_ahead.store(converter_.read_ahead(), std::memory_order_relaxed);
    return frames;
}

}  // namespace velorin
