/*
 * Wraps libavcodec's AAC encoder: interleaved 16-bit stereo goes in, raw AAC frames come out.
 * Creation opens the codec, copies out its config, frame length and delay, and allocates one input
 * frame that each later call refills. Encoding then converts a block into that frame, sends it and
 * drains whatever packets are ready, so a call may yield no frame or several.
 */
#include "capture/aac.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <fmt/format.h>

#include <mutex>

namespace velorin::capture {
namespace {

// The encode loop reads value pairs and fills two planes, so this number cannot change on its own.
constexpr int channels = 2;

std::string library_error(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::unexpected<CaptureError> failed(std::string_view context, std::string_view detail) {
    return std::unexpected(CaptureError{fmt::format("{}: {}", context, detail)});
}

}  // namespace

// The library call nulls the pointer it is given, which here is just the local copy.
void AacEncoder::Release::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}
void AacEncoder::Release::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}
void AacEncoder::Release::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

std::expected<AacEncoder, CaptureError> AacEncoder::create(const Format& format) {
    // The library reports its statistics on standard error when an encoder
    // closes; only its errors are worth a line there.
    static std::once_flag quiet;
    // The log level is global to the process, so it also affects other users of the library.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) return failed("AAC encoder", "no AAC encoder in libavcodec");
    AacEncoder encoder;
    encoder.context_.reset(avcodec_alloc_context3(codec));
    encoder.frame_.reset(av_frame_alloc());
    encoder.packet_.reset(av_packet_alloc());
    if (!encoder.context_ || !encoder.frame_ || !encoder.packet_) {
        return failed("AAC encoder", library_error(AVERROR(ENOMEM)));
    }
    AVCodecContext& c = *encoder.context_;
    c.sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.sample_rate = static_cast<int>(format.audio_rate);
    av_channel_layout_default(&c.ch_layout, channels);
    c.bit_rate = format.audio_bitrate;
    c.profile = FF_PROFILE_AAC_LOW;
    // One tick per sample, so timestamps count sample frames.
    c.time_base = AVRational{1, c.sample_rate};
    // The AudioSpecificConfig goes into the MP4 sample entry, not the frames.
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int code = avcodec_open2(&c, codec, nullptr); code < 0) {
        return failed("AAC encoder", library_error(code));
    }
    if (c.frame_size <= 0 || c.extradata_size <= 0) {
        return failed("AAC encoder info", "the encoder reported no frame length or config");
    }
    if (static_cast<std::size_t>(c.extradata_size) > max_audio_config_bytes) {
        return failed("AAC encoder", "reported an oversized config");
    }
    encoder.config_.assign(c.extradata, c.extradata + c.extradata_size);
    encoder.frame_length_ = static_cast<std::uint32_t>(c.frame_size);
    // A negative padding would turn into a huge unsigned delay.
    encoder.delay_ = static_cast<std::uint32_t>(std::max(c.initial_padding, 0));

    AVFrame& frame = *encoder.frame_;
    frame.format = AV_SAMPLE_FMT_FLTP;
    frame.nb_samples = c.frame_size;
    frame.sample_rate = c.sample_rate;
    if (int code = av_channel_layout_copy(&frame.ch_layout, &c.ch_layout); code < 0) {
        return failed("AAC encoder", library_error(code));
    }
    // The buffer's size follows from the format, sample count and channel layout, so those are set
    // first.
    if (int code = av_frame_get_buffer(&frame, 0); code < 0) {
        return failed("AAC encoder", library_error(code));
    }
    return encoder;
}

std::expected<std::size_t, CaptureError> AacEncoder::encode(
    std::span<const std::int16_t> block, std::vector<std::vector<std::uint8_t>>& frames) {
    AVFrame& frame = *frame_;
    // The encoder may still hold a reference to the last block's buffer; this swaps in a private
    // copy then, so the plane pointers are read after it.
    if (int code = av_frame_make_writable(&frame); code < 0) {
        return failed("AAC encode", library_error(code));
    }
    // The encoder takes planar float; the values were already quantised to
    // 16 bits, which is what the clip's sound is made of.
    auto* left = reinterpret_cast<float*>(frame.data[0]);
    auto* right = reinterpret_cast<float*>(frame.data[1]);
    // A short block is completed with silence: with a frame length of 1024, 500 values give 250
    // sample frames and 774 zeros.
    const std::size_t count = std::min<std::size_t>(block.size() / 2, frame_length_);
    constexpr float scale = 1.0f / 32768.0f;
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = block[2 * i] * scale;
        right[i] = block[2 * i + 1] * scale;
    }
    for (std::size_t i = count; i < frame_length_; ++i) left[i] = right[i] = 0.0f;
    frame.pts = next_pts_;

    // EAGAIN means that finished packets must be taken out before new input is accepted, so the
    // drain below still runs.
    const int sent = avcodec_send_frame(context_.get(), &frame);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return failed("AAC encode", library_error(sent));
    for (;;) {
        const int received = avcodec_receive_packet(context_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) return failed("AAC encode", library_error(received));
        frames.emplace_back(packet_->data, packet_->data + packet_->size);
        av_packet_unref(packet_.get());
    }
    // The block was not taken: the timestamp stays put and the caller offers the same values
    // again.
    if (sent == AVERROR(EAGAIN)) return 0;
    next_pts_ += frame_length_;
    return count * 2;
}

}  // namespace velorin::capture
