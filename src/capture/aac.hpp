#pragma once
// The AAC-LC encoder of clip sound (libavcodec's own AAC encoder): 48,000 Hz
// stereo at the format's audio bitrate, raw frames without ADTS headers, and
// the AudioSpecificConfig the MP4 sample entry carries.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_error.hpp"
#include "capture/format.hpp"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace velorin::capture {

// The MP4 sample entry keeps at most this many bytes of AudioSpecificConfig.
inline constexpr std::size_t max_audio_config_bytes = 64;

// Used by one thread (the encoder's).
class AacEncoder {
  public:
    // Errors carry the context "AAC encoder" or "AAC encoder info".
    [[nodiscard]] static std::expected<AacEncoder, CaptureError> create(const Format& format);

    // Sample frames per AAC frame (1024).
    std::uint32_t frame_length() const { return frame_length_; }
    // Sample frames the encoder puts before the first input sample.
    std::uint32_t delay() const { return delay_; }
    const std::vector<std::uint8_t>& config() const { return config_; }

    // Encodes one block of frame_length() interleaved stereo 16-bit sample
    // frames and appends every AAC frame the encoder finished to `frames`.
    // Returns the count of values consumed (0 if the encoder refused the
    // block); errors carry "AAC encode".
    [[nodiscard]] std::expected<std::size_t, CaptureError> encode(
        std::span<const std::int16_t> block, std::vector<std::vector<std::uint8_t>>& frames);

  private:
    struct Release {
        void operator()(AVCodecContext* context) const;
        void operator()(AVFrame* frame) const;
        void operator()(AVPacket* packet) const;
    };
    AacEncoder() = default;

    std::unique_ptr<AVCodecContext, Release> context_;
    std::unique_ptr<AVFrame, Release> frame_;
    std::unique_ptr<AVPacket, Release> packet_;
    std::vector<std::uint8_t> config_;
    std::uint32_t frame_length_ = 0;
    std::uint32_t delay_ = 0;
    std::int64_t next_pts_ = 0;
};

}  // namespace velorin::capture
