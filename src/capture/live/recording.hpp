#pragma once
// One recording of the window: pictures go through the read-back ring to a
// `Recorder` that never makes the game wait; finishing drains what is left.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_error.hpp"
#include "capture/live/readback.hpp"
#include "capture/live/settings.hpp"
#include "capture/recorder.hpp"
#include "ui/shot/headless.hpp"

namespace velorin::capture {

// Messages of a recording that cannot start or ends without a picture.
inline constexpr const char* unreadable_window_message = "this GPU cannot read the window back";
inline constexpr const char* too_small_message = "the window is too small";
inline constexpr const char* no_frame_message = "no frame was captured";
// A side of a recorded window must be at least this long.
inline constexpr std::uint32_t min_recorded_side = 2;

// Whether the picture's rows can be read: as many bytes as its size claims.
bool readable(const ui::TextureView& picture);
// The window size a recording uses: each side rounded down to even.
constexpr std::uint32_t even(std::uint32_t side) {
    return side & ~1u;
}

struct SavedVideo {
    std::filesystem::path path;
    std::uint64_t frames_dropped = 0;
};

// What is left of a recording once the window is no longer read: run later
// on a worker thread (or at once at exit). Owns its recorder and pictures.
class FinishJob {
  public:
    FinishJob(Recorder recorder, std::vector<TickPicture> pictures, std::filesystem::path path,
              std::uint64_t end_tick, std::uint64_t pictures_sent);
    // Sends the remaining pictures (waiting for room), ends the clip and
    // gives its path and the frames that did not make it into the clip.
    [[nodiscard]] std::expected<SavedVideo, CaptureError> run() &&;

  private:
    Recorder recorder_;
    std::vector<TickPicture> pictures_;
    std::filesystem::path path_;
    std::uint64_t end_tick_;
    std::uint64_t pictures_sent_;
};

// Used by the event-loop thread.
class LiveRecording {
  public:
    // Starts a clip of the window at `path`; `frame_counter` is the game
    // step it starts at.
    [[nodiscard]] static std::expected<LiveRecording, CaptureError> start(
        const CaptureSettings& settings, const ui::TextureView& picture,
        const std::filesystem::path& path, std::uint64_t frame_counter);

    // Hands the pictures that are ready to the recorder (dropping those its
    // queue cannot take) and copies this one into the ring when a new frame
    // period has begun and a slot is free.
    [[nodiscard]] std::expected<void, CaptureError> frame(const ui::TextureView& picture,
                                                          std::uint64_t frame_counter);
    // Appends the sound of one game step.
    void audio(std::span<const float> samples) { recorder_.audio(samples); }
    // Collects everything still in the ring into the job that ends the clip.
    FinishJob finish() &&;

    std::uint32_t width() const { return readback_.width(); }
    std::uint32_t height() const { return readback_.height(); }
    std::uint64_t start_counter() const { return start_counter_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    LiveRecording(Readback readback, Recorder recorder, std::filesystem::path path,
                  std::uint32_t ticks_per_frame, std::uint64_t start_counter);

    Readback readback_;
    Recorder recorder_;
    std::filesystem::path path_;
    std::uint32_t ticks_per_frame_;
    std::uint64_t next_frame_ = 0;
    std::uint64_t start_counter_;
    std::uint64_t last_tick_ = 0;
    std::uint64_t pictures_sent_ = 0;  // taken by the recorder's queue
};

}  // namespace velorin::capture
