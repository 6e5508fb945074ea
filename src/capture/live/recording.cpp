/*
 * Times the window's pictures against the game's tick counter and passes them to the recorder.
 * `LiveRecording::start` checks the window before opening a clip; `frame` forwards pictures copied
 * earlier and then copies the current one if its frame period is due. `finish` empties the
 * read-back ring into a `FinishJob`, whose `run` can encode the rest and close the file on another
 * thread.
 */
#include "capture/live/recording.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "io/propagate.hpp"

namespace velorin::capture {

namespace fs = std::filesystem;

bool readable(const ui::TextureView& picture) {
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    // Rows may be padded but not short. A 1280x720 picture needs at least 5,120 bytes a row and,
    // unpadded, 3,686,400 in all.
    return picture.row_bytes >= row && picture.texels.size() >= picture.row_bytes * picture.height;
}

namespace {

bool is_bgra(ui::PixelFormat format) {
    return format == ui::PixelFormat::bgra8_unorm || format == ui::PixelFormat::bgra8_unorm_srgb;
}

bool is_rgba(ui::PixelFormat format) {
    return format == ui::PixelFormat::rgba8_unorm || format == ui::PixelFormat::rgba8_unorm_srgb;
}

}  // namespace

FinishJob::FinishJob(Recorder recorder, std::vector<TickPicture> pictures, fs::path path,
                     std::uint64_t end_tick, std::uint64_t pictures_sent)
    : recorder_(std::move(recorder)),
      pictures_(std::move(pictures)),
      path_(std::move(path)),
      end_tick_(end_tick),
      pictures_sent_(pictures_sent) {}

// Callable on an rvalue only, because it uses up the pictures and the recorder.
std::expected<SavedVideo, CaptureError> FinishJob::run() && {
    for (TickPicture& picture : pictures_) {
        // The blocking send is meant for a worker thread; `frame` uses the other call, which may
        // decline a picture.
        if (auto sent = recorder_.frame_blocking(picture.tick, std::move(picture.rgba)); !sent) {
            return std::unexpected(std::move(sent.error()));
        }
        ++pictures_sent_;
    }
    pictures_.clear();
    // The count includes pictures sent while recording, so a clip is abandoned only when neither
    // stage delivered one.
    if (pictures_sent_ == 0) {
        // Dropping the recorder discards the unfinished clip (never written
        // under its final name).
        Recorder abandoned = std::move(recorder_);
        (void)abandoned;
        return std::unexpected(CaptureError{std::string(no_frame_message)});
    }
    // A finished clip holds at least one picture: the encoder fails one without.
    VELORIN_TRY(summary, recorder_.finish(end_tick_));
    const std::uint64_t periods = summary->frame_periods;
    const std::uint64_t written = summary->video_samples;
    // Frame periods without a written picture count as dropped: 90 periods with 87 samples give 3.
    // The test keeps the unsigned subtraction from wrapping.
    return SavedVideo{path_, periods > written ? periods - written : 0};
}

LiveRecording::LiveRecording(Readback readback, Recorder recorder, fs::path path,
                             std::uint32_t ticks_per_frame, std::uint64_t start_counter)
    : readback_(std::move(readback)),
      recorder_(std::move(recorder)),
      path_(std::move(path)),
      ticks_per_frame_(std::max<std::uint32_t>(1, ticks_per_frame)),
      start_counter_(start_counter) {}

std::expected<LiveRecording, CaptureError> LiveRecording::start(const CaptureSettings& settings,
                                                                const ui::TextureView& picture,
                                                                const fs::path& path,
                                                                std::uint64_t frame_counter) {
    // The picture is checked in full before the recorder starts, so an unusable window does not
    // begin a clip.
    if (!readable(picture))
        return std::unexpected(CaptureError{std::string(unreadable_window_message)});
    if (!is_rgba(picture.format) && !is_bgra(picture.format)) {
        return std::unexpected(CaptureError{
            fmt::format("unsupported window format {}", ui::format_name(picture.format))});
    }
    if (picture.width < min_recorded_side || picture.height < min_recorded_side) {
        return std::unexpected(CaptureError{std::string(too_small_message)});
    }
    const std::uint32_t width = even(picture.width);
    const std::uint32_t height = even(picture.height);
    VELORIN_TRY(format, settings.format(width, height));
    VELORIN_TRY(recorder, Recorder::start(path, *format));
    return LiveRecording(Readback(width, height, is_bgra(picture.format)), std::move(*recorder),
                         path, format->ticks_per_frame, frame_counter);
}

std::expected<void, CaptureError> LiveRecording::frame(const ui::TextureView& picture,
                                                       std::uint64_t frame_counter) {
    // Ready pictures leave first, which frees their slots for the capture below. One the recorder
    // declines is not an error, just not counted.
    for (TickPicture& ready : readback_.collect(false)) {
        VELORIN_TRY(sent, recorder_.frame(ready.tick, std::move(ready.rgba)));
        if (*sent) ++pictures_sent_;
    }
    const std::uint64_t t = frame_counter > start_counter_ ? frame_counter - start_counter_ : 0;
    // With 2 ticks per frame, tick 5 falls in period 2. If the next presented frame comes at tick
    // 11, it fills period 5, and periods 3 and 4 stay without a picture.
    const std::uint64_t period = t / ticks_per_frame_;
    // With no free slot the frame is skipped; the next presented frame tries again.
    if (period >= next_frame_ && readback_.capture(picture, t)) next_frame_ = period + 1;
    // Advances even when no picture was taken, so the clip's end follows the time recorded, not
    // the last picture.
    last_tick_ = std::max(last_tick_, t);
    return {};
}

FinishJob LiveRecording::finish() && {
    std::vector<TickPicture> rest = readback_.collect(true);
    // The end is exclusive: a last tick of 59 ends the clip at 60, giving that tick its full
    // length.
    return FinishJob(std::move(recorder_), std::move(rest), std::move(path_), last_tick_ + 1,
                     pictures_sent_);
}

}  // namespace velorin::capture
