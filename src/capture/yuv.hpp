#pragma once
// RGBA pictures to the YUV 4:2:0 planes the H.264 encoder takes, in the
// BT.601 limited-range matrix that the stream's colour description announces
// (luma 16..235, chroma 16..240).
#include <cstdint>
#include <span>
#include <vector>

namespace velorin::capture {

// Three planes without row padding: luma width × height, each chroma plane
// (width / 2) × (height / 2).
struct Yuv420 {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> y, u, v;

    void resize(std::uint32_t width, std::uint32_t height);
};

// Converts a packed RGBA picture (width × height × 4 bytes, top row first;
// width and height even) into `out`, which is resized to fit. Alpha is
// ignored; each chroma sample is taken from the mean colour of its 2 × 2
// pixels.
void rgba_to_yuv420(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                    Yuv420& out);

// The same conversion without the vector path, one pixel at a time; it gives
// the same bytes and is kept for checking the fast one.
void rgba_to_yuv420_plain(std::span<const std::uint8_t> rgba, std::uint32_t width,
                          std::uint32_t height, Yuv420& out);

}  // namespace velorin::capture
