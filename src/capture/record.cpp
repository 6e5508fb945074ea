#include "capture/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "capture/recorder.hpp"
#include "io/propagate.hpp"
#include "store/files.hpp"

namespace velorin::capture {

std::filesystem::path ClipRequest::path() const {
    return folder / fmt::format("{}.mp4", shot.screen);
}

std::uint64_t clip_frame_count(std::uint32_t fps, float seconds) {
    // Halves round away from zero: 30 fps for 0.25 seconds is 7.5, which gives 8 pictures.
    const double frames = std::round(static_cast<double>(fps) * static_cast<double>(seconds));
    // Written as a negation because every ordered comparison with NaN is false; `frames < 1.0`
    // would let it through to the cast.
    if (!(frames >= 1.0)) return 1;  // also NaN
    return static_cast<std::uint64_t>(frames);
}

[[nodiscard]] std::expected<std::filesystem::path, CaptureError> record(
    PictureSource& source, const ClipRequest& request) {
    VELORIN_TRY(format,
                Format::offscreen(request.shot.width, request.shot.height).with_fps(request.fps));
    if (auto prepared = source.prepare(*format); !prepared) {
        return std::unexpected(std::move(prepared.error()));
    }

    std::error_code error;
    if (!request.folder.empty()) {
        std::filesystem::create_directories(request.folder, error);
        if (error) {
            return std::unexpected(CaptureError{
                fmt::format("Create {}: {}", request.folder.string(), error.message())});
        }
    }
    const std::filesystem::path path = request.path();
    // Only a file or a link there may be replaced; a FIFO, device, socket or
    // folder of that name is refused and left as it is.
    if (auto refused = files::refused_output(path))
        return std::unexpected(CaptureError{fmt::format("Create {}: {}", path.string(), *refused)});
    // An old clip of this name goes first, so a failed run never leaves one
    // that could be taken for this run's.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        if (!std::filesystem::remove(path, error) && error) {
            return std::unexpected(
                CaptureError{fmt::format("Remove {}: {}", path.string(), error.message())});
        }
    }

    VELORIN_TRY(recorder, Recorder::start(path, *format));

    const std::vector<float> silence(format->samples_per_frame(), 0.0f);
    const std::uint64_t frames = clip_frame_count(request.fps, request.seconds);
    for (std::uint64_t i = 0; i < frames; ++i) {
        std::vector<std::uint8_t> picture(format->picture_bytes());
        const std::uint64_t tick = i * format->ticks_per_frame;
        PictureRequest ask{i, tick, format->width, format->height, picture};
        VELORIN_TRY(drawn, source.draw(ask));
        recorder->audio(silence);
        if (auto sent = recorder->frame_blocking(tick, std::move(picture)); !sent) {
            return std::unexpected(std::move(sent.error()));
        }
    }
    VELORIN_TRY(summary, recorder->finish(frames * format->ticks_per_frame));
    return path;
}

}  // namespace velorin::capture
