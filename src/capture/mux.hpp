#pragma once
// Our MP4 writer: an `ftyp` box, one `mdat` box holding every sample as it is
// written (each sample its own chunk), and the `moov` box with the sample
// tables after the samples. Only the tables stay in memory.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "capture/capture_error.hpp"
#include "capture/output_file.hpp"

namespace velorin::capture {

// Size of the `ftyp` box, which is also the offset of the `mdat` header.
inline constexpr std::uint64_t mdat_offset = 32;
// The 64-bit size field of the `mdat` header.
inline constexpr std::uint64_t mdat_size_offset = mdat_offset + 8;

struct VideoTrack {
    std::vector<std::uint8_t> sps;
    std::vector<std::uint8_t> pps;
    std::uint32_t width = 0;  // each side is limited to 65,535
    std::uint32_t height = 0;
};

struct AudioTrack {
    std::vector<std::uint8_t> config;  // the AudioSpecificConfig
    std::uint32_t sample_rate = 0;
    std::uint32_t bitrate = 0;
    std::uint16_t channels = 2;
};

struct Track {
    std::variant<VideoTrack, AudioTrack> kind;
    // One entry per sample, in the order written.
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> sizes;      // saturated to 32 bits
    std::vector<std::uint32_t> durations;  // in the track's timescale
    std::vector<std::uint32_t> sync;       // 1-based numbers of the key samples

    bool is_video() const { return std::holds_alternative<VideoTrack>(kind); }
    // 90,000 for video, the sample rate for audio.
    std::uint32_t timescale() const;
};

// The `moov` box of these tracks (track IDs 1, 2, ... in order).
std::vector<std::uint8_t> moov_box(std::span<const Track> tracks);

// Used by one thread (the encoder's).
class Muxer {
  public:
    // Writes the `ftyp` box and the `mdat` header with its size still 0.
    [[nodiscard]] static std::expected<Muxer, CaptureError> start(OutputFile file,
                                                                  std::vector<Track> tracks);

    // Appends one sample to track `track` (0 video, 1 audio).
    [[nodiscard]] std::expected<void, CaptureError> write(std::size_t track,
                                                          std::span<const std::uint8_t> bytes,
                                                          std::uint32_t duration, bool sync);

    // Writes the `moov` box, sets the `mdat` size, syncs the file to disk and
    // gives it its real name.
    [[nodiscard]] std::expected<void, CaptureError> finish();

    const std::vector<Track>& tracks() const { return tracks_; }

  private:
    Muxer(OutputFile file, std::vector<Track> tracks);

    OutputFile file_;
    std::vector<Track> tracks_;
};

}  // namespace velorin::capture
