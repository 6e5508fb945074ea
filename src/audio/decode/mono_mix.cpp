/*
 * Mixes decoded frames down to mono under the length limits and brings them to `audio_rate`.
 * `start` checks the stream and fixes the limits, `add` takes the blocks in order, and `finish`
 * comes last. Without a sink the samples gather in `mono_` and are converted in one go at the end.
 * With one, `mono_` holds just the current block, which `hand` passes on, through a resampler that
 * keeps its state between blocks when the rates differ.
 */
#include "audio/decode/mono_mix.hpp"

#include <fmt/format.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace velorin {
namespace {

// Bounds that keep a damaged or hostile file from claiming gigabytes: rates
// outside what recordings use (the length limits are in DecodeLimits).
constexpr int min_rate = 1000;
constexpr int max_rate = 1'000'000;

// The default limit is exactly 3600.0, so the plain comparison finds it; 12.5 reads as "12.5 s".
std::string seconds_text(double seconds) {
    return seconds == 3600.0 ? std::string("one hour") : fmt::format("{} s", seconds);
}

}  // namespace

DecodeError decode_failure(std::string message) {
    // Breaks become spaces first so that the trimming below catches them too: "Bad header.\r\n"
    // ends as "Bad header".
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
    if (message.empty()) message = "unknown error";
    return DecodeError{DecodeError::Kind::decode, std::move(message)};
}

std::expected<MonoMix, DecodeError> MonoMix::start(int channels, int rate,
                                                   const DecodeLimits& limits,
                                                   const SampleSink* sink) {
    if (channels <= 0) return std::unexpected(decode_failure("no audio channels"));
    if (rate < min_rate || rate > max_rate) {
        return std::unexpected(decode_failure(fmt::format("unsupported sample rate {}", rate)));
    }
    // At 44100 Hz the default hour is 158,760,000 frames and is the tighter limit. At 96000 Hz it
    // would be 345,600,000, so the cap of 172,800,000 frames applies and the recording may last
    // half an hour. On a tie, as at 48000 Hz, the length in seconds counts as the limit in force.
    const auto hour_frames = static_cast<std::size_t>(limits.max_seconds * rate);
    const std::size_t max_frames = std::min(hour_frames, limits.max_frames);
    MonoMix mix(channels, rate, max_frames, max_frames == hour_frames, limits.max_seconds);
    // Only the pointer is kept, so the sink must outlive this object.
    mix.sink_ = sink;
    if (sink && static_cast<unsigned>(rate) != audio_rate) {
        // The converter of `convert_rate`, set up the same way, fed piece by piece.
        const unsigned divisor = std::gcd(static_cast<unsigned>(rate), audio_rate);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        mix.resampler_.reset(soxr_create(static_cast<double>(static_cast<unsigned>(rate) / divisor),
                                         static_cast<double>(audio_rate / divisor), 1, &error,
                                         nullptr, &quality, nullptr));
        if (error != nullptr || !mix.resampler_)
            return std::unexpected(decode_failure(fmt::format("unsupported sample rate {}", rate)));
        mix.converted_.resize(1 << 14);
    }
    // Turns the one-based channel into an index: 2 picks index 1 of a stereo stream, but in a mono
    // stream it is out of range and `pick_` stays -1.
    if (limits.channel >= 1 && limits.channel <= static_cast<unsigned>(channels))
        mix.pick_ = static_cast<int>(limits.channel) - 1;
    return mix;
}

// Defined here because the header only declares `soxr` and does not include its library.
void MonoMix::ResamplerDeleter::operator()(soxr* resampler) const {
    soxr_delete(resampler);
}

void MonoMix::hand(std::span<const float> samples) {
    if (!resampler_) {
        (*sink_)(samples);
        handed_ += samples.size();
        return;
    }
    // An empty span flushes the converter's tail.
    const bool flush = samples.empty();
    for (;;) {
        std::size_t used = 0;
        std::size_t made = 0;
        // A null input tells the converter that no more will come, so it releases the samples its
        // filter still holds.
        soxr_process(resampler_.get(), flush ? nullptr : samples.data(), samples.size(), &used,
                     converted_.data(), converted_.size(), &made);
        if (made > 0) {
            (*sink_)(std::span<const float>(converted_.data(), made));
            handed_ += made;
        }
        // The converter may take only part of the input when its output buffer fills; the rest
        // goes in on the next pass.
        samples = samples.subspan(std::min(used, samples.size()));
        // A normal block is done once its input is used up, as later calls collect what the
        // converter still holds. A flush has no input to count, so it runs until a pass makes
        // nothing.
        if (flush ? made == 0 : samples.empty()) break;
    }
}

void MonoMix::reserve(std::size_t claimed_frames, std::size_t stream_bytes) {
    // A refused claim is harmless: `mono_` then simply grows as blocks arrive.
    if (claimed_frames > 0 && claimed_frames <= max_frames_ && claimed_frames <= stream_bytes) {
        mono_.reserve(claimed_frames);
    }
}

std::expected<void, DecodeError> MonoMix::add(const float* interleaved, std::size_t frames) {
    // Checked before mixing, so a block that would cross the limit is refused whole and nothing of
    // it is stored or handed on.
    if (frames_ + frames > max_frames_) {
        if (hour_bound_) {
            return std::unexpected(decode_failure(
                fmt::format("recording is longer than {}", seconds_text(max_seconds_))));
        }
        return std::unexpected(
            decode_failure(fmt::format("recording holds more than {} frames", max_frames_)));
    }
    frames_ += frames;
    const auto channels = static_cast<std::size_t>(channels_);
    // Clearing keeps the capacity, so later blocks reuse the same memory.
    if (sink_) mono_.clear();
    if (pick_ >= 0) {
        const auto pick = static_cast<std::size_t>(pick_);
        // In a stereo stream with `pick` 1, frame 3 is read from index 7.
        for (std::size_t f = 0; f < frames; ++f) mono_.push_back(interleaved[f * channels + pick]);
    } else {
        const float scale = 1.0f / static_cast<float>(channels);
        for (std::size_t f = 0; f < frames; ++f) {
            const float* frame = interleaved + f * channels;
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c) sum += frame[c];
            // A stereo frame of 0.6 and 0.2 becomes 0.4.
            mono_.push_back(channels == 1 ? sum : sum * scale);
        }
    }
    if (sink_) {
        // Must happen before `hand`: one NaN entering the resampler's filter would spread over
        // many output samples.
        for (float& x : mono_) {
            if (!std::isfinite(x)) x = 0.0f;
        }
        // An empty span would mean a flush to `hand` and end the conversion early.
        if (!mono_.empty()) hand(mono_);
    }
    return {};
}

std::vector<float> MonoMix::finish() && {
    if (sink_) {
        // Only the converter can still hold samples; without it every block has already gone
        // straight to the sink.
        if (resampler_) hand({});
        return {};
    }
    // Decoders of damaged streams can hand out non-finite values; silence them
    // so nothing downstream turns into noise bursts.
    for (float& x : mono_) {
        if (!std::isfinite(x)) x = 0.0f;
    }
    return convert_rate(std::move(mono_), static_cast<unsigned>(rate_), audio_rate);
}

}  // namespace velorin
