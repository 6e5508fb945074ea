#pragma once
// A clip being recorded: pictures and sound go through a bounded queue to a
// "clip-encoder" thread that runs the `ClipEncoder`, so that drawing and
// encoding overlap. The offscreen recorder waits for room in the queue
// (`frame_blocking`); live capture drops pictures instead (`frame`).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_error.hpp"
#include "capture/encode.hpp"
#include "capture/format.hpp"
#include "capture/queue.hpp"

namespace velorin::capture {

inline constexpr const char* encoder_thread_name = "clip-encoder";

// Used by the one thread that records (the game's or the offscreen loop's);
// only the queue is shared with the encoder thread.
class Recorder {
  public:
    // Creates the encoder for `path` and starts its thread.
    [[nodiscard]] static std::expected<Recorder, CaptureError> start(
        const std::filesystem::path& path, const Format& format);

    Recorder(Recorder&&) noexcept;
    Recorder& operator=(Recorder&&) noexcept;
    // An unfinished recorder closes its queue and waits for its thread; the
    // unfinished clip is discarded.
    ~Recorder();

    // Appends interleaved stereo samples to the audio sent with the next picture.
    void audio(std::span<const float> samples);
    // Sends the pending audio and the picture shown from `tick` on (packed
    // RGBA of the format's size), waiting while the queue is full.
    [[nodiscard]] std::expected<void, CaptureError> frame_blocking(
        std::uint64_t tick, std::vector<std::uint8_t> picture);
    // The same without waiting: when the queue is full the picture is dropped
    // (and counted) and audio that could not be queued stays pending. True
    // when the picture was queued.
    [[nodiscard]] std::expected<bool, CaptureError> frame(std::uint64_t tick,
                                                          std::vector<std::uint8_t> picture);
    // Sends the pending audio and the end of the clip at `end_tick`, then
    // waits for the encoder's summary.
    [[nodiscard]] std::expected<Summary, CaptureError> finish(std::uint64_t end_tick);

    // Pictures `frame` dropped because the queue was full.
    std::uint64_t dropped() const { return dropped_; }
    const Format& format() const { return format_; }
    bool finished() const { return !state_; }

  private:
    struct State;
    Recorder(const Format& format, std::unique_ptr<State> state);
    // The queue was found closed: the thread has ended; its result explains why.
    CaptureError stopped();
    void abandon();

    Format format_;
    std::unique_ptr<State> state_;  // none once finished
    std::vector<float> pending_audio_;
    std::uint64_t dropped_ = 0;
};

}  // namespace velorin::capture
