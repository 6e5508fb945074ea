/*
 * Combines the start-up settings with a window size into a clip format; the frame rate goes in
 * last, through a step that can refuse it with an error.
 */
#include "capture/live/settings.hpp"

namespace velorin::capture {

std::expected<Format, CaptureError> CaptureSettings::format(std::uint32_t width,
                                                            std::uint32_t height) const {
    const Format format{
        .width = width,
        .height = height,
        .tick_rate = tick_rate,
        .ticks_per_frame = 1,
        .audio_rate = audio_rate,
        .video_bitrate = video_bitrate,
        .audio_bitrate = clip_audio_bitrate,
    };
    return format.with_fps(frames_per_second);
}

}  // namespace velorin::capture
