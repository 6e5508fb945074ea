#pragma once
// The clip encoder: RGBA pictures at tick times and stereo float samples in,
// an MP4 file with one H.264 and one AAC-LC track out. Nothing lies under the
// clip's own name until `finish` has written the whole file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/aac.hpp"
#include "capture/capture_error.hpp"
#include "capture/format.hpp"
#include "capture/h264.hpp"
#include "capture/mux.hpp"
#include "capture/output_file.hpp"
#include "capture/yuv.hpp"

namespace velorin::capture {

// Audio padding at the end of a clip gives up after this many silent blocks.
inline constexpr std::uint32_t max_padding_blocks = 65'536;

struct Summary {
    std::uint64_t video_samples = 0;
    // The clip's length in frame periods: end tick / ticks per frame, rounded up.
    std::uint64_t frame_periods = 0;
    std::uint64_t end_tick = 0;
    std::uint64_t audio_frames = 0;
    std::uint32_t tick_rate = 0;
    std::uint32_t ticks_per_frame = 0;

    bool operator==(const Summary&) const = default;
};

// Used by one thread (the "clip-encoder" thread of a recorder, or its caller).
class ClipEncoder {
  public:
    // Validates the format and creates the file and both encoders.
    [[nodiscard]] static std::expected<ClipEncoder, CaptureError> create(
        const std::filesystem::path& path, const Format& format);

    // Interleaved stereo samples at the format's audio rate, any count.
    [[nodiscard]] std::expected<void, CaptureError> push_audio(std::span<const float> samples);
    // A packed RGBA picture (width × height × 4 bytes, top row first) shown
    // from `tick` on; ticks must grow.
    [[nodiscard]] std::expected<void, CaptureError> push_video(std::uint64_t tick,
                                                               std::span<const std::uint8_t> rgba);
    // Ends the clip at `end_tick` (after the last picture), pads the sound to
    // that length and writes the file under its name.
    [[nodiscard]] std::expected<Summary, CaptureError> finish(std::uint64_t end_tick) &&;

    const Format& format() const { return format_; }

  private:
    struct PendingSample {
        std::vector<std::uint8_t> bytes;  // length-prefixed NAL units
        std::uint64_t tick = 0;
        bool key = false;
    };

    ClipEncoder(const Format& format, OutputFile file, H264Encoder video, AacEncoder audio);
    [[nodiscard]] std::expected<void, CaptureError> encode_audio_blocks();
    std::expected<void, CaptureError> write_audio_frames();
    [[nodiscard]] std::expected<void, CaptureError> write_pending(std::uint64_t until_tick);

    Format format_;
    std::optional<OutputFile> file_;  // moves into the muxer with the first picture
    H264Encoder video_;
    Yuv420 yuv_;
    std::vector<std::uint8_t> sps_, pps_;
    AacEncoder audio_;
    std::vector<std::int16_t> pcm_;
    std::uint64_t discard_ = 0;
    std::vector<std::vector<std::uint8_t>> unwritten_audio_;
    std::optional<PendingSample> pending_;
    std::optional<Muxer> muxer_;
    std::uint64_t video_samples_ = 0;
    std::uint64_t audio_frames_ = 0;
};

}  // namespace velorin::capture
