#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorin {

// Every voice and sample of the engine runs at this rate.
inline constexpr unsigned audio_rate = 44100;

// Why a recording could not be turned into samples: the file could not be read
// (open) or its bytes are not audio the decoder understands (decode); or why
// samples could not be written as a WAV file (encode).
struct DecodeError {
    enum class Kind { open, decode, encode };
    Kind kind = Kind::decode;
    std::string message;  // one line, the reader's or decoder's own words

    std::string display() const { return message; }
};

// The most a recording may hold: one hour, and never more frames than an hour
// at 48000 Hz, so a few bytes of compressed stream that claim a high rate
// cannot expand into gigabytes of samples.
struct DecodeLimits {
    double max_seconds = 3600.0;
    std::size_t max_frames = 3600 * 48000;
    // 0: the channels averaged; n: only the n-th channel, when the stream
    // has one (averaged otherwise).
    unsigned channel = 0;
};

// Decodes a whole recording held in memory (WAV, FLAC, Ogg Vorbis, MP3 and the
// other formats the decoder knows) into mono samples at 44100 Hz. Channels are
// averaged; other rates are converted. Rates below 1000 Hz or above 1 MHz and
// recordings past the limits are refused.
[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_bytes(
    std::span<const std::byte> bytes, const DecodeLimits& limits = {});

// Reads the file into memory and decodes it as above; `channel` as in the limits.
[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode(
    const std::filesystem::path& path, unsigned channel = 0);

// Takes the mono samples at 44100 Hz of a recording piece by piece as it is
// decoded.
using SampleSink = std::function<void(std::span<const float>)>;

// Decodes the file as `decode` does, but reads it as it decodes and hands the
// samples to `sink` in pieces instead of holding them, so that a long
// recording takes little memory. Returns how many samples it handed over.
// Files the streaming readers cannot take (not a regular file, an MPEG
// stream behind tags longer than a megabyte) go through `decode` and are
// handed over whole, with its errors.
[[nodiscard]] std::expected<std::uint64_t, DecodeError> decode_streamed(
    const std::filesystem::path& path, const SampleSink& sink, const DecodeLimits& limits = {});

// The length in seconds that a recording's header gives (its frames over its
// rate), read without decoding: nothing for an MPEG stream (only decoding
// tells its length), for a file that is not a regular one, and for anything
// the decoder cannot open or that does not say its length.
std::optional<double> header_seconds(const std::filesystem::path& path);

// Converts mono samples from one rate to another by the reduced ratio of the
// two rates; equal rates return the input unchanged.
std::vector<float> convert_rate(std::vector<float> samples, unsigned from_rate, unsigned to_rate);

}  // namespace velorin
