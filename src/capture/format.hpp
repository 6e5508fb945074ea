#pragma once
// The fixed parameters of one clip: picture size, the tick clock that frame
// times are counted in, and the rates and bitrates of both tracks.
#include <cstdint>
#include <expected>
#include <string>

#include "capture/capture_error.hpp"

namespace velorin::capture {

// Frame and end times are whole ticks of this clock; the video timescale is a
// multiple of every tick rate that divides it.
inline constexpr std::uint32_t video_timescale = 90'000;
// Largest even picture side the MP4 sample entry can carry.
inline constexpr std::uint32_t max_video_side = 65'534;

inline constexpr std::uint32_t game_tick_rate = 60;
inline constexpr std::uint32_t clip_audio_rate = 48'000;
inline constexpr std::uint32_t clip_audio_bitrate = 192'000;
inline constexpr std::uint32_t offscreen_video_bitrate = 16'000'000;

struct Format {
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::uint32_t tick_rate = game_tick_rate;
    std::uint32_t ticks_per_frame = 2;
    std::uint32_t audio_rate = clip_audio_rate;
    std::uint32_t video_bitrate = offscreen_video_bitrate;
    std::uint32_t audio_bitrate = clip_audio_bitrate;

    // The format of an offscreen clip of the requested picture size: each side
    // rounded down to an even number, 60 ticks a second, one tick per frame
    // until `with_fps` sets the frame rate.
    static Format offscreen(std::uint32_t width, std::uint32_t height);

    // The first rule the format breaks, as its message.
    [[nodiscard]] std::expected<void, CaptureError> validate() const;

    // The same format at `fps` frames a second (fps must divide the tick rate),
    // validated.
    [[nodiscard]] std::expected<Format, CaptureError> with_fps(std::uint32_t fps) const;

    // Frames a second: tick rate / ticks per frame.
    std::uint32_t fps() const { return tick_rate / ticks_per_frame; }
    // Stereo sample frames of audio per tick.
    std::uint32_t audio_frames_per_tick() const { return audio_rate / tick_rate; }
    // Interleaved stereo values of sound per frame: 3,200 at 30 fps and 48,000 Hz.
    std::size_t samples_per_frame() const {
        return static_cast<std::size_t>(audio_frames_per_tick()) * ticks_per_frame * 2;
    }
    // Bytes of one packed RGBA picture.
    std::size_t picture_bytes() const { return static_cast<std::size_t>(width) * height * 4; }

    bool operator==(const Format&) const = default;
};

}  // namespace velorin::capture
