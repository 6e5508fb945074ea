/*
 * Builds clip formats and checks that their clocks divide evenly, so frame times, ticks and audio
 * samples convert without remainders. `offscreen` only rounds and leaves checking to the caller,
 * while `with_fps` ends in `validate`.
 */
#include "capture/format.hpp"

#include <fmt/format.h>

#include "io/propagate.hpp"

namespace velorin::capture {

Format Format::offscreen(std::uint32_t width, std::uint32_t height) {
    Format format;
    // Clearing the lowest bit rounds down: 1281 becomes 1280. A side of 1 becomes 0, which
    // `validate` rejects.
    format.width = width & ~1u;
    format.height = height & ~1u;
    format.ticks_per_frame = 1;
    return format;
}

std::expected<void, CaptureError> Format::validate() const {
    auto bad_side = [](std::uint32_t side) {
        return side == 0 || side % 2 != 0 || side > max_video_side;
    };
    if (bad_side(width) || bad_side(height)) {
        return std::unexpected(
            CaptureError{fmt::format("Video size {}x{} must be even and between 2 and {}", width,
                                     height, max_video_side + 1)});
    }
    // The zero test comes first because the remainder would divide by it; the audio rule below
    // relies on it too. At 60 ticks a second, one tick is 90,000 / 60 = 1,500 timescale units.
    if (tick_rate == 0 || video_timescale % tick_rate != 0) {
        return std::unexpected(CaptureError{
            fmt::format("Tick rate {} must be a divisor of {}", tick_rate, video_timescale)});
    }
    if (ticks_per_frame == 0 || tick_rate % ticks_per_frame != 0) {
        return std::unexpected(
            CaptureError{fmt::format("Ticks per frame {} must be a divisor of the tick rate {}",
                                     ticks_per_frame, tick_rate)});
    }
    if (audio_rate == 0 || audio_rate % tick_rate != 0) {
        return std::unexpected(CaptureError{fmt::format(
            "Audio rate {} must be a multiple of the tick rate {}", audio_rate, tick_rate)});
    }
    if (video_bitrate == 0 || audio_bitrate == 0) {
        return std::unexpected(CaptureError{"Bitrates must be nonzero"});
    }
    return {};
}

std::expected<Format, CaptureError> Format::with_fps(std::uint32_t fps) const {
    if (fps == 0 || tick_rate == 0 || tick_rate % fps != 0) {
        return std::unexpected(CaptureError{
            fmt::format("Frame rate {} must divide the tick rate {}", fps, tick_rate)});
    }
    Format format = *this;
    // At 60 ticks, 30 fps gives 2 ticks per frame; 24 fps was refused above, since 60 % 24 leaves
    // 12.
    format.ticks_per_frame = tick_rate / fps;
    VELORIN_TRY(valid, format.validate());
    return format;
}

}  // namespace velorin::capture
