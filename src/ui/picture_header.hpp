#pragma once
// What kind of picture a file holds and the size its header claims, read
// before decoding so that a picture too large to hold is refused without
// allocating it.
#include <cstdint>
#include <optional>
#include <span>

namespace velorin::ui {

enum class PictureKind { png, jpeg, bmp, unknown };

struct HeaderSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// By the first bytes: "\x89PNG", FF D8 FF, "BM".
PictureKind picture_kind(std::span<const std::uint8_t> bytes);

// The size in the header (the first frame of a JPEG), or nothing when the
// header is too short or has none; the decoder then finds the fault.
std::optional<HeaderSize> header_size(std::span<const std::uint8_t> bytes, PictureKind kind);

}  // namespace velorin::ui
