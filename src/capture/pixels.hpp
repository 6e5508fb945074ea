#pragma once
// Copying a drawn picture into the packed RGBA rows that clips and
// screenshots take.
#include <cstddef>
#include <cstdint>
#include <span>

namespace velorin::capture {

enum class PixelOrder {
    rgba,  // bytes R, G, B, A
    bgra,  // bytes B, G, R, A: a Cairo ARGB32 image surface on a little-endian machine
};

// Copies width × height pixels whose rows start `stride` bytes apart into
// `rgba` (width × height × 4 bytes, rows tightly packed), swapping red and
// blue for BGRA. Alpha is copied as it is; a premultiplied picture of an
// opaque screen is unaffected.
void pack_rows(const std::uint8_t* pixels, std::size_t stride, PixelOrder order,
               std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> rgba);

}  // namespace velorin::capture
