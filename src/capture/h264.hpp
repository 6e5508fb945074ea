#pragma once
// The H.264 encoder of clip pictures (OpenH264): bitrate-controlled, one IDR
// picture a second, level 4.2, BT.601 limited-range colour announced in the
// stream.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_error.hpp"
#include "capture/format.hpp"
#include "capture/yuv.hpp"

class ISVCEncoder;

namespace velorin::capture {

inline constexpr int h264_threads = 4;

// One encoded picture: its NAL units without their Annex B start codes, in
// stream order. The spans point into the encoder and stay valid until the
// next `encode`.
struct EncodedPicture {
    std::vector<std::span<const std::uint8_t>> units;
    bool idr = false;  // the encoder reported an IDR picture
};

// The picture sizes the H.264 encoder takes: each side at least
// `min_h264_side`, at most `max_h264_pixels` in all (level 5.2's frame size).
inline constexpr std::uint32_t min_h264_side = 16;
inline constexpr std::uint64_t max_h264_pixels = 9'437'184;

// Nothing when the encoder takes the format's picture size, else one line
// saying which sizes it takes.
[[nodiscard]] std::expected<void, CaptureError> check_h264_size(const Format& format);

// Used by one thread (the encoder's).
class H264Encoder {
  public:
    // Errors carry the context "H.264 encoder".
    [[nodiscard]] static std::expected<H264Encoder, CaptureError> create(const Format& format);

    // Encodes one picture of the format's size; errors carry "H.264 encode".
    // A picture the encoder skipped has no units.
    [[nodiscard]] std::expected<EncodedPicture, CaptureError> encode(const Yuv420& picture,
                                                                     std::int64_t time_ms);

  private:
    struct Release {
        void operator()(ISVCEncoder* encoder) const;
    };
    explicit H264Encoder(ISVCEncoder* encoder) : encoder_(encoder) {}

    std::unique_ptr<ISVCEncoder, Release> encoder_;
};

}  // namespace velorin::capture
