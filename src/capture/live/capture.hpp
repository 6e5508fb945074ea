#pragma once
// Screenshots and recordings of the running game's window, taken by
// keyboard shortcut: F12 or Print Screen saves a PNG into "screenshots",
// Ctrl+R starts and stops an MP4 clip with the game's sound in "videos".
// Files are written on worker threads; what happened comes back as reports
// for the application's notice.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "capture/live/keys.hpp"
#include "capture/live/recording.hpp"
#include "capture/live/report.hpp"
#include "capture/live/settings.hpp"
#include "capture/live/workers.hpp"
#include "ui/shot/headless.hpp"

namespace velorin::capture {

inline constexpr const char* window_resized_message =
    "the window was resized, the clip so far is kept";

enum class KeyOutcome { ScreenshotRequested, RecordAdvanced, Swallowed, NotTaken };
enum class RecordState { Idle, Starting, Recording, Stopping };

struct ControlHeld {
    bool any = false;
    bool left = false;
};

// Used by the event-loop thread; its worker threads only send reports.
class Capture {
  public:
    explicit Capture(CaptureSettings settings);
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // Finishes a running recording here and now, waits for every worker and
    // writes what became of the recordings to standard error.
    ~Capture();

    // Watches the keys: the game gets a key only when the outcome is
    // `NotTaken` and no Control key is held.
    KeyOutcome process_event(const KeyEvent& event);
    // While a Control key is held the game gets neither keys nor pointer input.
    ControlHeld control_held() const { return {left_control_ || right_control_, left_control_}; }
    // The window's own word on whether Control is held.
    void sync_modifier(bool held);
    // Focus went elsewhere: releases are not reported, so both flags are cleared.
    void clear_modifiers() { left_control_ = right_control_ = false; }

    // Once per game step, after the game's own update.
    void update();
    // Interleaved stereo samples at 48000 Hz of this game step; ignored
    // while nothing is recorded.
    void audio(std::span<const float> samples);
    // Once per presented window frame, after it was drawn: takes a requested
    // screenshot and moves the recording along.
    void after_frame(const ui::TextureView& picture);

    // The reports since the last call, in order.
    std::vector<Report> take_reports();

    bool recording() const { return recording_.has_value(); }
    // Whole seconds recorded so far (0 without a recording).
    std::uint64_t recorded_seconds() const;
    // A worker still writes a screenshot or finishes a clip.
    bool rendering() const { return workers_.running(); }
    RecordState state() const { return state_; }
    std::uint64_t frame_counter() const { return frame_counter_; }

  private:
    void screenshot(const ui::TextureView& picture);
    void start_recording(const ui::TextureView& picture);
    void stop_recording();
    void pend(Report report) { pending_.push_back(std::move(report)); }

    CaptureSettings settings_;
    std::shared_ptr<ReportChannel> channel_;
    std::optional<LiveRecording> recording_;
    Workers workers_;
    std::vector<Report> pending_;
    // Paths given to workers that may not have written them yet.
    std::vector<std::filesystem::path> claimed_;
    std::uint64_t frame_counter_ = 0;
    bool left_control_ = false;
    bool right_control_ = false;
    bool screenshot_requested_ = false;
    RecordState state_ = RecordState::Idle;
};

}  // namespace velorin::capture
