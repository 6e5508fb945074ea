#pragma once
// MP3 (MPEG audio) streams, decoded with the MPEG library directly rather
// than through the general sound-file library: only that way can its
// diagnostics be switched off. Through the general library a damaged stream
// prints a dozen lines of its own on standard error, and the only other cure,
// pointing standard error elsewhere while decoding, would swallow every other
// thread's messages (recordings are decoded on worker threads).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "audio/decode/decode.hpp"

namespace velorin {

// The bytes start, after any ID3v2 tags, with a valid MPEG audio frame header.
// This is the general library's own test for an MPEG stream (it also refuses
// an empty tag, which this accepts), so every stream it would hand to the
// MPEG library comes here instead.
bool is_mpeg_audio(std::span<const std::byte> bytes);

// Decodes a whole MPEG audio stream as `decode_bytes` does any other format.
[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_mpeg(
    std::span<const std::byte> bytes, const DecodeLimits& limits);

// The same from the `size` bytes of an open file, read as they are decoded,
// the samples handed to `sink`; returns how many.
[[nodiscard]] std::expected<std::uint64_t, DecodeError> decode_mpeg_streamed(
    int fd, std::uint64_t size, const SampleSink& sink, const DecodeLimits& limits);

}  // namespace velorin
