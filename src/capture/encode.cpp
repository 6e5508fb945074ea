/*
 * Builds a clip from two streams that meet in the muxer. Samples lose the encoder's delay, become
 * 16-bit values, are cut into AAC blocks and queue as finished frames. Pictures become YUV, then
 * H.264 units, and each waits as the pending sample until the next tick, or the clip's end, gives
 * its duration. The first coded picture supplies the parameter sets that start the muxer, so sound
 * pushed earlier stays queued until then. Finishing writes the last picture, pads the sound and
 * closes the file.
 */
#include "capture/encode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "io/propagate.hpp"

namespace velorin::capture {
namespace {

// NAL unit types, as found in the low five bits of a unit's first byte.
constexpr std::uint8_t nal_sps = 7;
constexpr std::uint8_t nal_pps = 8;
constexpr std::uint8_t nal_delimiter = 9;
constexpr std::uint8_t nal_idr_slice = 5;
// Positions in the track list given to the muxer and the track numbers of later writes; both uses
// must agree.
constexpr std::size_t video_track = 0;
constexpr std::size_t audio_track = 1;

// Values outside -1 to 1 are clipped; 0.5 gives 16383.5 and so 16383, and -1 gives -32767.
std::int16_t to_pcm(float value) {
    // NaN counts as silence.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    const float scaled = std::clamp(clamped * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(scaled);  // truncates toward zero
}

// Most significant byte first: 300 is appended as 00 00 01 2C.
void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

// The delay is read from the member, since the parameter has been moved from by then; this relies
// on the audio encoder being declared before the discard count. The count is in values, two per
// sample frame, so a delay of 1024 discards 2048.
ClipEncoder::ClipEncoder(const Format& format, OutputFile file, H264Encoder video, AacEncoder audio)
    : format_(format),
      file_(std::move(file)),
      video_(std::move(video)),
      audio_(std::move(audio)),
      discard_(2ull * audio_.delay()) {
    yuv_.resize(format.width, format.height);
}

std::expected<ClipEncoder, CaptureError> ClipEncoder::create(const std::filesystem::path& path,
                                                             const Format& format) {
    // The format and picture size are checked before the file is created, so a refusal here
    // touches no file.
    VELORIN_TRY(valid, format.validate());
    VELORIN_TRY(size, check_h264_size(format));
    auto file = OutputFile::create(path);
    if (!file)
        return std::unexpected(
            CaptureError{fmt::format("Create {}: {}", path.string(), file.error().display())});
    VELORIN_TRY(video, H264Encoder::create(format));
    VELORIN_TRY(audio, AacEncoder::create(format));
    return ClipEncoder(format, std::move(*file), std::move(*video), std::move(*audio));
}

std::expected<void, CaptureError> ClipEncoder::push_audio(std::span<const float> samples) {
    // Dropping the encoder's delay from the input lets the decoded sound
    // start with the first picture.
    const std::size_t skipped =
        static_cast<std::size_t>(std::min<std::uint64_t>(discard_, samples.size()));
    discard_ -= skipped;
    samples = samples.subspan(skipped);
    pcm_.reserve(pcm_.size() + samples.size());
    for (float value : samples) pcm_.push_back(to_pcm(value));
    if (auto encoded = encode_audio_blocks(); !encoded) return encoded;
    return write_audio_frames();
}

// Encodes the whole blocks and keeps the rest for the next push: with a frame length of 1024 a
// block is 2048 values, so 5000 values give two blocks and leave 904.
std::expected<void, CaptureError> ClipEncoder::encode_audio_blocks() {
    const std::size_t block = 2 * static_cast<std::size_t>(audio_.frame_length());
    std::size_t start = 0;
    while (pcm_.size() - start >= block) {
        const std::size_t frames_before = unwritten_audio_.size();
        VELORIN_TRY(consumed,
                    audio_.encode(std::span(pcm_).subspan(start, block), unwritten_audio_));
        // A refused block is tried again as long as the call released finished frames; with
        // neither input taken nor output given, the loop would never end.
        if (*consumed == 0 && unwritten_audio_.size() == frames_before) {
            return std::unexpected(CaptureError{"AAC encode: encoder made no progress"});
        }
        start += *consumed;
    }
    pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(start));
    return {};
}

std::expected<void, CaptureError> ClipEncoder::write_audio_frames() {
    // Before the first coded picture there is no muxer, and the frames simply stay queued.
    if (!muxer_) return {};
    // Every AAC frame can be started from: the sound track has no sync table.
    for (const auto& frame : unwritten_audio_) {
        if (auto written = muxer_->write(audio_track, frame, audio_.frame_length(), false);
            !written) {
            return written;
        }
        ++audio_frames_;
    }
    unwritten_audio_.clear();
    return {};
}

// Needs a pending sample and a later tick, which both callers check first; otherwise the unsigned
// difference would wrap.
std::expected<void, CaptureError> ClipEncoder::write_pending(std::uint64_t until_tick) {
    const std::uint64_t scale = video_timescale / format_.tick_rate;
    const std::uint64_t ticks = until_tick - pending_->tick;
    // Dividing the limit instead of multiplying the ticks keeps the check itself from overflowing.
    if (ticks > std::numeric_limits<std::uint32_t>::max() / scale) {
        return std::unexpected(CaptureError{"Frame duration overflow"});
    }
    if (!muxer_) return std::unexpected(CaptureError{"MP4 muxer missing"});
    auto written = muxer_->write(video_track, pending_->bytes,
                                 static_cast<std::uint32_t>(ticks * scale), pending_->key);
    if (!written) return written;
    ++video_samples_;
    return {};
}

std::expected<void, CaptureError> ClipEncoder::push_video(std::uint64_t tick,
                                                          std::span<const std::uint8_t> rgba) {
    if (rgba.size() != format_.picture_bytes()) {
        return std::unexpected(
            CaptureError{fmt::format("Frame has {} bytes, expected {}x{} RGBA", rgba.size(),
                                     format_.width, format_.height)});
    }
    if (pending_ && tick <= pending_->tick) {
        return std::unexpected(
            CaptureError{fmt::format("Frame tick {} is not after the previous frame", tick)});
    }
    rgba_to_yuv420(rgba, format_.width, format_.height, yuv_);
    // Whole milliseconds, rounded down: tick 1 at 60 ticks per second gives 16.
    const auto time_ms = static_cast<std::int64_t>(tick * 1000 / format_.tick_rate);
    VELORIN_TRY(encoded, video_.encode(yuv_, time_ms));

    PendingSample sample;
    sample.tick = pending_ ? tick : 0;  // the clip starts with its first picture
    sample.key = encoded->idr;
    for (std::span<const std::uint8_t> unit : encoded->units) {
        if (unit.empty()) continue;
        // For example, a first byte of 0x65 gives type 5, an IDR slice. Parameter sets go to the
        // track description and delimiters are dropped; other units enter the sample, each behind
        // its length.
        const std::uint8_t type = unit[0] & 0x1F;
        if (type == nal_sps) {
            sps_.assign(unit.begin(), unit.end());
        } else if (type == nal_pps) {
            pps_.assign(unit.begin(), unit.end());
        } else if (type != nal_delimiter) {
            if (unit.size() > std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(CaptureError{"H.264 encode: NAL unit too large"});
            }
            append_be32(sample.bytes, static_cast<std::uint32_t>(unit.size()));
            sample.bytes.insert(sample.bytes.end(), unit.begin(), unit.end());
            if (type == nal_idr_slice) sample.key = true;
        }
    }
    // The sample already pending is kept, so the previous picture lasts until the next one that
    // yields data.
    if (sample.bytes.empty()) return {};  // the encoder skipped this picture

    if (!muxer_) {
        if (sps_.empty() || pps_.empty()) {
            return std::unexpected(CaptureError{"H.264 encode: first frame carried no SPS/PPS"});
        }
        std::vector<Track> tracks(2);
        tracks[video_track].kind = VideoTrack{sps_, pps_, format_.width, format_.height};
        tracks[audio_track].kind =
            AudioTrack{audio_.config(), format_.audio_rate, format_.audio_bitrate, 2};
        auto muxer = Muxer::start(std::move(*file_), std::move(tracks));
        // A moved-from optional still counts as filled, so it is emptied explicitly.
        file_.reset();
        if (!muxer) return std::unexpected(std::move(muxer.error()));
        muxer_.emplace(std::move(*muxer));
    }
    // This picture's tick ends the one before it, whose duration is now known.
    if (pending_) {
        if (auto written = write_pending(tick); !written) return written;
    }
    pending_ = std::move(sample);
    return write_audio_frames();
}

// A pending sample exists only once the muxer does, so the first check also covers the muxer's use
// below.
std::expected<Summary, CaptureError> ClipEncoder::finish(std::uint64_t end_tick) && {
    if (!pending_) return std::unexpected(CaptureError{"Clip ended without any video frame"});
    if (end_tick <= pending_->tick) {
        return std::unexpected(CaptureError{fmt::format(
            "Clip ends at tick {}, before its last frame {}", end_tick, pending_->tick)});
    }
    if (auto written = write_pending(end_tick); !written) return std::unexpected(written.error());
    pending_.reset();

    const std::uint64_t target = end_tick * format_.audio_frames_per_tick();
    const std::vector<float> silence(2 * static_cast<std::size_t>(audio_.frame_length()), 0.0f);
    std::uint32_t blocks = 0;
    // Queued and written frames are counted together, since a push may move frames from one to the
    // other. Silence completes a partial block and pushes out frames the encoder holds back; with
    // 1024 per frame, a target of 2500 needs three frames.
    while ((unwritten_audio_.size() + audio_frames_) * audio_.frame_length() < target) {
        if (blocks == max_padding_blocks) {
            return std::unexpected(CaptureError{"AAC encode: padding did not converge"});
        }
        VELORIN_TRY(pushed, push_audio(silence));
        ++blocks;
    }
    if (auto written = write_audio_frames(); !written) return std::unexpected(written.error());
    VELORIN_TRY(finished, muxer_->finish());

    Summary summary;
    summary.video_samples = video_samples_;
    // Rounds up: an end tick of 7 with 2 ticks per frame gives 4 periods.
    summary.frame_periods = (end_tick + format_.ticks_per_frame - 1) / format_.ticks_per_frame;
    summary.end_tick = end_tick;
    summary.audio_frames = audio_frames_;
    summary.tick_rate = format_.tick_rate;
    summary.ticks_per_frame = format_.ticks_per_frame;
    return summary;
}

}  // namespace velorin::capture
