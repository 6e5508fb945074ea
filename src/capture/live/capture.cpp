/*
 * Turns key presses into screenshots and clips by way of a small state machine. `process_event`
 * only notes what was asked for; `after_frame`, which has the window's picture, carries it out.
 * Slow work, such as writing a PNG or finishing a clip, goes to workers whose reports come back
 * through the shared channel. `update` advances the tick counter that times the recording and
 * moves those reports to the pending list, which `take_reports` empties.
 */
#include "capture/live/capture.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "capture/live/free_path.hpp"
#include "ui/shot/png.hpp"

namespace velorin::capture {

namespace fs = std::filesystem;

namespace {

constexpr const char* screenshots_folder = "screenshots";
constexpr const char* videos_folder = "videos";

// Shared by the worker and the destructor, so a clip is reported alike whichever of them finishes
// it.
Report finished_report(std::expected<SavedVideo, CaptureError> result) {
    if (!result) return Report{VideoFailed{result.error().display()}};
    return Report{VideoSaved{std::move(result->path), result->frames_dropped}};
}

// What the standard error says at exit of a report about a recording.
void print_at_exit(const Report& report) {
    if (report.is<VideoSaved>()) {
        fmt::print(stderr, "Recording saved to {}\n", report.as<VideoSaved>().path.string());
    } else if (report.is<RecordingFailed>()) {
        fmt::print(stderr, "Recording failed: {}\n", report.as<RecordingFailed>().message);
    } else if (report.is<VideoFailed>()) {
        fmt::print(stderr, "Recording failed: {}\n", report.as<VideoFailed>().message);
    }
}

}  // namespace

// The workers take the channel when constructed, so `channel_` must stay declared before
// `workers_` in the class.
Capture::Capture(CaptureSettings settings)
    : settings_(std::move(settings)),
      channel_(std::make_shared<ReportChannel>()),
      workers_(channel_) {}

Capture::~Capture() {
    if (recording_) {
        LiveRecording recording = std::move(*recording_);
        recording_.reset();
        print_at_exit(finished_report(std::move(recording).finish().run()));
    }
    // Joining comes before the channel is drained, or the report of a worker still busy would be
    // lost. Pending reports were taken from the channel earlier or made on this thread, so they
    // are printed first.
    workers_.join();
    for (const Report& report : pending_) print_at_exit(report);
    for (const Report& report : channel_->take()) print_at_exit(report);
}

KeyOutcome Capture::process_event(const KeyEvent& event) {
    if (!event.key) return KeyOutcome::NotTaken;
    const Key key = *event.key;
    // Control keys are tracked on press and release but not taken.
    if (key == Key::ControlLeft) {
        left_control_ = event.pressed;
        return KeyOutcome::NotTaken;
    }
    if (key == Key::ControlRight) {
        right_control_ = event.pressed;
        return KeyOutcome::NotTaken;
    }
    if (!event.pressed) return KeyOutcome::NotTaken;
    if (is_screenshot_key(key)) {
        // Auto-repeat is swallowed, so holding the key down asks for one screenshot. This test
        // comes before the Control test, so the key works with or without Control.
        if (event.repeat) return KeyOutcome::Swallowed;
        screenshot_requested_ = true;
        return KeyOutcome::ScreenshotRequested;
    }
    if (!left_control_ && !right_control_) return KeyOutcome::NotTaken;
    // While Control is held, presses of other keys are swallowed here instead of being offered to
    // the game.
    if (key != record_key || event.repeat) return KeyOutcome::Swallowed;
    // Only the state changes here, since opening or closing a clip waits for `after_frame`.
    // Another press while Stopping leaves it as it is.
    switch (state_) {
        case RecordState::Idle:
            state_ = RecordState::Starting;
            break;
        case RecordState::Starting:
            state_ = RecordState::Recording;
            break;
        case RecordState::Recording:
        case RecordState::Stopping:
            state_ = RecordState::Stopping;
            break;
    }
    return KeyOutcome::RecordAdvanced;
}

void Capture::sync_modifier(bool held) {
    if (!held) {
        clear_modifiers();
    } else if (!left_control_ && !right_control_) {
        left_control_ = true;
    }
}

void Capture::update() {
    ++frame_counter_;
    for (Report& report : channel_->take()) pending_.push_back(std::move(report));
    workers_.forget_finished();
    // With every worker done, each claimed file exists or was never written.
    if (!workers_.running()) claimed_.clear();
}

void Capture::audio(std::span<const float> samples) {
    if (recording_) recording_->audio(samples);
}

std::vector<Report> Capture::take_reports() {
    // The exchange leaves an empty list behind, so a report is handed out once.
    return std::exchange(pending_, {});
}

std::uint64_t Capture::recorded_seconds() const {
    if (!recording_) return 0;
    const std::uint64_t start = recording_->start_counter();
    // The guard keeps the unsigned difference from wrapping. With a start at 120, a counter of 330
    // and 60 ticks a second, 210 / 60 gives 3 whole seconds.
    const std::uint64_t steps = frame_counter_ > start ? frame_counter_ - start : 0;
    return steps / settings_.tick_rate;
}

void Capture::after_frame(const ui::TextureView& picture) {
    if (screenshot_requested_) {
        screenshot_requested_ = false;
        screenshot(picture);
    }
    switch (state_) {
        case RecordState::Idle:
            break;
        case RecordState::Starting:
            // This picture only settles the clip's size and pixel format; the first one recorded
            // comes with a later frame.
            start_recording(picture);
            break;
        case RecordState::Recording:
            if (!recording_) break;
            // The read-back buffers are built for one size, so a picture of another size ends the
            // clip. Unlike a failed frame, which discards it, this keeps what was recorded so far.
            if (even(picture.width) == recording_->width() &&
                even(picture.height) == recording_->height() &&
                picture.width >= min_recorded_side && picture.height >= min_recorded_side) {
                if (auto framed = recording_->frame(picture, frame_counter_); !framed) {
                    // Dropping the recording discards its unfinished clip.
                    recording_.reset();
                    state_ = RecordState::Idle;
                    pend(Report{RecordingFailed{framed.error().display()}});
                }
            } else {
                pend(Report{RecordingFailed{window_resized_message}});
                stop_recording();
            }
            break;
        case RecordState::Stopping:
            stop_recording();
            break;
    }
}

void Capture::screenshot(const ui::TextureView& picture) {
    // Checked before reading so that the rows promised by the view are really there.
    if (!readable(picture)) {
        pend(Report{ScreenshotFailed{unreadable_window_message}});
        return;
    }
    auto image = ui::read_image(picture);
    if (!image) {
        pend(Report{ScreenshotFailed{image.error().display()}});
        return;
    }
    // The window is opaque; its fourth byte may be padding (a surface without alpha).
    for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
    auto path = free_path(settings_.folder / screenshots_folder, settings_.name, stamp_now(), "png",
                          claimed_);
    if (!path) {
        pend(Report{ScreenshotFailed{path.error().display()}});
        return;
    }
    // The path is copied here before the lambda moves it away. Claiming it keeps a second
    // screenshot with the same time stamp from getting this name while the file is unwritten.
    claimed_.push_back(*path);
    workers_.start([image = std::move(*image), path = std::move(*path)]() -> Report {
        if (auto written = ui::write_png(image, path); !written) {
            return Report{ScreenshotFailed{written.error().display()}};
        }
        return Report{ScreenshotSaved{path}};
    });
}

void Capture::start_recording(const ui::TextureView& picture) {
    auto path =
        free_path(settings_.folder / videos_folder, settings_.name, stamp_now(), "mp4", claimed_);
    if (!path) {
        // Both failures return to Idle, so the next shortcut press begins a new attempt.
        state_ = RecordState::Idle;
        pend(Report{RecordingFailed{path.error().display()}});
        return;
    }
    auto recording = LiveRecording::start(settings_, picture, *path, frame_counter_);
    if (!recording) {
        state_ = RecordState::Idle;
        pend(Report{RecordingFailed{recording.error().display()}});
        return;
    }
    recording_.emplace(std::move(*recording));
    state_ = RecordState::Recording;
    pend(Report{RecordingStarted{}});
}

void Capture::stop_recording() {
    state_ = RecordState::Idle;
    if (!recording_) return;
    LiveRecording recording = std::move(*recording_);
    recording_.reset();
    // Must precede `finish`, which moves the path out of the recording.
    claimed_.push_back(recording.path());
    // Pending read-backs are collected on this thread, as `Readback` requires; only the remaining
    // encoding goes to the worker.
    FinishJob job = std::move(recording).finish();
    pend(Report{RenderingVideo{}});
    workers_.start([job = std::move(job)]() mutable -> Report {
        return finished_report(std::move(job).run());
    });
}

}  // namespace velorin::capture
