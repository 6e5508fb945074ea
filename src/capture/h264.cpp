/*
 * Wraps one OpenH264 encoder, from its setup out of a `Format` to the NAL units of each picture.
 * `create` checks the picture size, takes ownership of the raw encoder and configures it; `encode`
 * then lends it the planes of a picture and returns views into its output buffer. Because those
 * views are not copies, the units of one picture must be used up before the next is encoded.
 * Library failures become a `CaptureError` with the context and the numeric code.
 */
#include "capture/h264.hpp"

#include <fmt/format.h>
#include <wels/codec_api.h>

#include "io/propagate.hpp"

namespace velorin::capture {
namespace {

std::unexpected<CaptureError> failed(std::string_view context, int code) {
    return std::unexpected(CaptureError{fmt::format("{}: OpenH264 error {}", context, code)});
}

// Expects a format that passed `Format::validate`: `fps()` divides by the ticks per frame, and
// `check_h264_size` looks at the picture size alone.
SEncParamExt parameters(ISVCEncoder& encoder, const Format& format) {
    SEncParamExt p{};
    // The library fills in its defaults first, so fields not assigned below keep usable values;
    // calling this later would overwrite the settings.
    encoder.GetDefaultParams(&p);
    const float fps = static_cast<float>(format.fps());
    // The format's bitrate is unsigned and the library's is a signed int, so it is capped to keep
    // a huge value from turning negative.
    const int bitrate = static_cast<int>(std::min<std::uint32_t>(format.video_bitrate, INT32_MAX));
    p.iUsageType = CAMERA_VIDEO_REAL_TIME;
    p.iPicWidth = static_cast<int>(format.width);
    p.iPicHeight = static_cast<int>(format.height);
    p.iTargetBitrate = bitrate;
    p.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    p.iRCMode = RC_BITRATE_MODE;
    p.fMaxFrameRate = fps;
    p.iTemporalLayerNum = 1;
    p.iSpatialLayerNum = 1;
    p.iComplexityMode = LOW_COMPLEXITY;
    p.uiIntraPeriod = format.fps();  // one IDR picture a second
    p.eSpsPpsIdStrategy = CONSTANT_ID;
    // Rate control may not drop pictures to hold the bitrate; it has to adjust the quantizer
    // within the range set below.
    p.bEnableFrameSkip = false;
    p.iMultipleThreadIdc = h264_threads;
    p.iMinQp = 0;
    p.iMaxQp = 51;
    p.bEnableSceneChangeDetect = true;
    p.bEnableAdaptiveQuant = true;
    p.bEnableBackgroundDetection = true;
    p.bEnableLongTermReference = false;
    p.bEnableDenoise = false;

    // The single spatial layer repeats the size, frame rate and bitrate of the whole stream, so a
    // change to one must be made in both places.
    SSpatialLayerConfig& layer = p.sSpatialLayers[0];
    layer.iVideoWidth = p.iPicWidth;
    layer.iVideoHeight = p.iPicHeight;
    layer.fFrameRate = fps;
    layer.iSpatialBitrate = bitrate;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    layer.uiLevelIdc = LEVEL_4_2;
    layer.sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
    // SMPTE 170M (BT.601) primaries, transfer and matrix, limited range: what
    // the colour conversion produces.
    layer.bVideoSignalTypePresent = true;
    layer.uiVideoFormat = VF_UNDEF;
    layer.bFullRange = false;
    layer.bColorDescriptionPresent = true;
    layer.uiColorPrimaries = CP_SMPTE170M;
    layer.uiTransferCharacteristics = TRC_SMPTE170M;
    layer.uiColorMatrix = CM_SMPTE170M;
    return p;
}

// The start code before a NAL unit: 00 00 01 or 00 00 00 01.
std::span<const std::uint8_t> without_start_code(std::span<const std::uint8_t> unit) {
    // The size tests guard the indexing, so a short or empty unit passes through. The bytes 00 00
    // 00 01 65 become 65; a unit with no start code is returned whole.
    if (unit.size() >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) {
        return unit.subspan(4);
    }
    if (unit.size() >= 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return unit.subspan(3);
    return unit;
}

}  // namespace

[[nodiscard]] std::expected<void, CaptureError> check_h264_size(const Format& format) {
    // Widened before multiplying, since 65,536 x 65,536 would wrap to 0 in 32 bits and pass the
    // limit. A 4096x2304 picture has exactly 9,437,184 pixels and is still accepted.
    const auto pixels = static_cast<std::uint64_t>(format.width) * format.height;
    if (format.width >= min_h264_side && format.height >= min_h264_side &&
        pixels <= max_h264_pixels) {
        return {};
    }
    return std::unexpected(CaptureError{fmt::format(
        "Video size {}x{} cannot be encoded: each side must be at least {} and the picture at "
        "most {} pixels",
        format.width, format.height, min_h264_side, max_h264_pixels)});
}

// Uninitializing must come before destruction, which ends the encoder's life. The `unique_ptr`
// does not call this for a null pointer, so a moved-from `H264Encoder` is harmless.
void H264Encoder::Release::operator()(ISVCEncoder* encoder) const {
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
}

std::expected<H264Encoder, CaptureError> H264Encoder::create(const Format& format) {
    VELORIN_TRY(size, check_h264_size(format));
    ISVCEncoder* raw = nullptr;
    if (int code = WelsCreateSVCEncoder(&raw); code != 0 || raw == nullptr) {
        return failed("H.264 encoder", code);
    }
    // Ownership is taken at once, so each error return below releases the encoder.
    H264Encoder encoder(raw);
    // The library's own log lines would only repeat what our errors say.
    int quiet = WELS_LOG_QUIET;
    // Set before initialization so that its messages are silenced too.
    raw->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
    SEncParamExt p = parameters(*raw, format);
    if (int code = raw->InitializeExt(&p); code != cmResultSuccess) {
        return failed("H.264 encoder", code);
    }
    int input = videoFormatI420;
    if (int code = raw->SetOption(ENCODER_OPTION_DATAFORMAT, &input); code != cmResultSuccess) {
        return failed("H.264 encoder", code);
    }
    return encoder;
}

std::expected<EncodedPicture, CaptureError> H264Encoder::encode(const Yuv420& picture,
                                                                std::int64_t time_ms) {
    SSourcePicture source{};
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = static_cast<int>(picture.width);
    source.iPicHeight = static_cast<int>(picture.height);
    source.iStride[0] = static_cast<int>(picture.width);
    // In 4:2:0 each chroma row has half the luma width: 1280 luma bytes go with 640 for U and for
    // V. The rows are packed, so stride equals width.
    source.iStride[1] = source.iStride[2] = static_cast<int>(picture.width / 2);
    // The encoder only reads the planes.
    source.pData[0] = const_cast<unsigned char*>(picture.y.data());
    source.pData[1] = const_cast<unsigned char*>(picture.u.data());
    source.pData[2] = const_cast<unsigned char*>(picture.v.data());
    source.uiTimeStamp = time_ms;

    SFrameBSInfo info{};
    if (int code = encoder_->EncodeFrame(&source, &info); code != cmResultSuccess) {
        return failed("H.264 encode", code);
    }
    EncodedPicture encoded;
    encoded.idr = info.eFrameType == videoFrameTypeIDR;
    // A skipped picture is a success with an empty unit list and `idr` false, so callers must
    // allow for no units.
    if (info.eFrameType == videoFrameTypeSkip) return encoded;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        const std::uint8_t* at = layer.pBsBuf;
        for (int n = 0; n < layer.iNalCount; ++n) {
            const auto length = static_cast<std::size_t>(layer.pNalLengthInByte[n]);
            encoded.units.push_back(without_start_code({at, length}));
            // Units lie back to back in the layer's buffer and their lengths include the start
            // codes, so the step is the full length. With lengths 14 and 8, the second unit begins
            // at offset 14.
            at += length;
        }
    }
    return encoded;
}

}  // namespace velorin::capture
