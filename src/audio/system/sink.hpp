#pragma once
// A controllable sink in the output mixer: it plays a queue of 44100 Hz
// stereo sources one after the other (the song mixes), converted to the
// output rate at an adjustable speed, with pause, stop and volume. The game
// thread steers it through a SinkHandle; the sink reads the controls every
// 5 ms of output.
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/mixer/channel.hpp"
#include "audio/mixer/source.hpp"
#include "audio/system/song_converter.hpp"

namespace velorin {

// Written by the game thread, read by the audio thread; relaxed atomics only.
struct SinkControl {
    std::atomic<bool> paused{false};
    std::atomic<bool> stopped{false};
    std::atomic<float> speed{1.0f};
    std::atomic<float> volume{1.0f};
    // Written by the audio thread: song frames read but not yet put out.
    std::atomic<std::uint64_t> read_ahead{0};
};

using SourceChannel = Channel<Source, 8>;

class SinkHandle {
  public:
    SinkHandle(std::shared_ptr<SinkControl> control, std::shared_ptr<SourceChannel> queue)
        : control_(std::move(control)), queue_(std::move(queue)) {}

    void pause() { control_->paused.store(true, std::memory_order_relaxed); }
    void resume() { control_->paused.store(false, std::memory_order_relaxed); }
    // The sink ends at its next control check and leaves the mixer.
    void stop() { control_->stopped.store(true, std::memory_order_relaxed); }
    void set_speed(float speed) { control_->speed.store(speed, std::memory_order_relaxed); }
    void set_volume(float volume) { control_->volume.store(volume, std::memory_order_relaxed); }
    bool paused() const { return control_->paused.load(std::memory_order_relaxed); }
    // Song frames the sink has read from its sources and not yet put out: the
    // frames mixed less these are the ones heard next.
    std::uint64_t read_ahead() const {
        return control_->read_ahead.load(std::memory_order_relaxed);
    }
    // Queues a 44100 Hz stereo source after those already queued.
    bool append(std::unique_ptr<Source> source) { return queue_->send(std::move(source)); }

  private:
    std::shared_ptr<SinkControl> control_;
    std::shared_ptr<SourceChannel> queue_;
};

class Sink : public Source {
  public:
    // The sink and its handle; `spent` takes the sources that have ended.
    static std::pair<std::unique_ptr<Sink>, SinkHandle> make(SpentQueue* spent);

    std::size_t fill(std::span<float> out) override;
    unsigned rate() const override { return output_rate; }
    unsigned channels() const override { return 2; }
    bool valid() const { return converter_.valid(); }
    // Whether the variable-rate converter is sounding (tests).
    bool variable_rate() const { return converter_.variable_rate(); }

  private:
    Sink(std::shared_ptr<SinkControl> control, std::unique_ptr<Source> queue);

    std::shared_ptr<SinkControl> control_;
    SongConverter converter_;
    float speed_ = 1.0f;
    bool stopped_ = false;
};

}  // namespace velorin
