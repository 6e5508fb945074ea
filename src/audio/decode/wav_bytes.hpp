#pragma once
// Encoding rendered audio as the bytes of a WAV file, so that writing it to
// disk goes through the one atomic file write like every other output.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"

namespace velorin {

// A 32-bit float WAV file of interleaved frames with `channels` channels at
// `rate` Hz, without a PEAK chunk (it carries the time of writing, so the same
// samples always give the same bytes).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> float_wav_bytes(
    std::span<const float> interleaved, int channels, int rate);

}  // namespace velorin
