/*
 * Copies picture rows that may carry padding into tightly packed RGBA, a whole row at a time or
 * pixel by pixel when red and blue trade places.
 */
#include "capture/pixels.hpp"

#include <cstring>

namespace velorin::capture {

void pack_rows(const std::uint8_t* pixels, std::size_t stride, PixelOrder order,
               std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        // At width 100 and stride 448, row 2 is read from byte 896 and written at byte 800.
        const std::uint8_t* from = pixels + stride * y;
        std::uint8_t* to = rgba.data() + row * y;
        if (order == PixelOrder::rgba) {
            std::memcpy(to, from, row);
            continue;
        }
        for (std::size_t x = 0; x < row; x += 4) {
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
            to[x + 3] = from[x + 3];
        }
    }
}

}  // namespace velorin::capture
