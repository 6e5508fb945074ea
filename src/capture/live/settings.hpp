#pragma once
// What live capture is fixed to at start-up: where files go, how they are
// named, and the clip format of a recording of the window.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "capture/capture_error.hpp"
#include "capture/format.hpp"

namespace velorin::capture {

inline constexpr std::uint32_t live_frames_per_second = 30;
inline constexpr std::uint32_t live_video_bitrate = 12'000'000;

struct CaptureSettings {
    std::filesystem::path folder;  // the save folder
    std::string name = "velorin";
    std::uint32_t tick_rate = game_tick_rate;
    std::uint32_t frames_per_second = live_frames_per_second;
    std::uint32_t video_bitrate = live_video_bitrate;
    std::uint32_t audio_rate = clip_audio_rate;

    // The clip format of a recording of `width` × `height` (already even):
    // one tick per frame until the frame rate is applied; the message of the
    // first rule it breaks otherwise.
    [[nodiscard]] std::expected<Format, CaptureError> format(std::uint32_t width,
                                                             std::uint32_t height) const;
};

}  // namespace velorin::capture
