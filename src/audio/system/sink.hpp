#pragma once
// A controllable sink in the output mixer: it plays a queue of 44100 Hz
// stereo sources one after the other (the song mixes), converted to the
// output rate at an adjustable speed, with pause, stop and volume. Pause,
// resume and stop fade the music instead of cutting it. The game thread
// steers it through a SinkHandle; the sink reads the controls every 5 ms of
// output.
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/mixer/channel.hpp"
#include "audio/mixer/source.hpp"
#include "audio/system/song_converter.hpp"

namespace velorin {

// How long a pause, a resume or a plain stop fades, and that in output frames.
inline constexpr float sink_fade_seconds = 0.03f;
inline constexpr std::uint32_t sink_fade_frames = output_rate * 3 / 100;
// The longest fade-out a stop may ask for, in seconds; longer ones are cut to it.
inline constexpr float max_sink_fade_seconds = 60.0f;

// Written by the game thread, read by the audio thread; relaxed atomics only.
struct SinkControl {
    std::atomic<bool> paused{false};
    // Output frames of the fade-out that ends the sink; 0 while it plays on.
    std::atomic<std::uint32_t> stop_fade{0};
    std::atomic<float> speed{1.0f};
    std::atomic<float> volume{1.0f};
    // Written by the audio thread: song frames read but not yet put out.
    std::atomic<std::uint64_t> read_ahead{0};
};

// The output frames of a fade of `seconds` (at least one; NaN and negative
// count as none, absurd lengths as the longest).
std::uint32_t fade_frames_for(float seconds);

using SourceChannel = Channel<Source, 8>;

class SinkHandle {
  public:
    SinkHandle(std::shared_ptr<SinkControl> control, std::shared_ptr<SourceChannel> queue)
        : control_(std::move(control)), queue_(std::move(queue)) {}

    // The music fades out over 30 ms, then the sink stays silent and stops
    // pulling its sources, so the song clock stands still.
    void pause() { control_->paused.store(true, std::memory_order_relaxed); }
    // The music fades back in over 30 ms, from wherever a fade-out had got to.
    void resume() { control_->paused.store(false, std::memory_order_relaxed); }
    // The music fades out over `fade_seconds` (30 ms by default) from the
    // gain it has now, then the sink ends on its own and leaves the mixer:
    // the handle may be dropped at once. A later stop sets a new pace for
    // the rest of the fade.
    void stop(float fade_seconds = sink_fade_seconds) {
        control_->stop_fade.store(fade_frames_for(fade_seconds), std::memory_order_relaxed);
    }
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

    // Moves the gain towards `target` by `step` per frame over `part`
    // (stereo) and scales the frames by it.
    void apply_fade(std::span<float> part, double target, double step);

    std::shared_ptr<SinkControl> control_;
    SongConverter converter_;
    float speed_ = 1.0f;
    // In double so that a fade of a minute still lands on its last frame.
    double gain_ = 1.0;
    bool stopped_ = false;
};

}  // namespace velorin
