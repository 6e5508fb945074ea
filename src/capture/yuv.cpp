#include "capture/yuv.hpp"

namespace velorin::capture {
namespace {

// BT.601 limited-range coefficients scaled by 2^16: luma is
// 16 + (65.481 R + 128.553 G + 24.966 B) / 255, the chroma rows sum to 0.
constexpr int yr = 16829, yg = 33039, yb = 6416;
constexpr int ur = -9714, ug = -19070, ub = 28784;
constexpr int vr = 28784, vg = -24103, vb = -4681;
constexpr int luma_offset = (16 << 16) + (1 << 15);
// Chroma works on the sum of four pixels, so its scale is 2^18.
constexpr int chroma_offset = (128 << 18) + (1 << 17);

void luma_row(const std::uint8_t* __restrict rgba, std::uint8_t* __restrict y,
              std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const int r = rgba[4 * x], g = rgba[4 * x + 1], b = rgba[4 * x + 2];
        y[x] = static_cast<std::uint8_t>((yr * r + yg * g + yb * b + luma_offset) >> 16);
    }
}

void chroma_row(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                std::uint8_t* __restrict u, std::uint8_t* __restrict v, std::uint32_t half_width) {
    for (std::uint32_t x = 0; x < half_width; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* b = bottom + 8 * x;
        const int r = a[0] + a[4] + b[0] + b[4];
        const int g = a[1] + a[5] + b[1] + b[5];
        const int bl = a[2] + a[6] + b[2] + b[6];
        // Both sums stay within 16..240 scaled, so no clamping is needed.
        u[x] = static_cast<std::uint8_t>((ur * r + ug * g + ub * bl + chroma_offset) >> 18);
        v[x] = static_cast<std::uint8_t>((vr * r + vg * g + vb * bl + chroma_offset) >> 18);
    }
}

}  // namespace

void Yuv420::resize(std::uint32_t w, std::uint32_t h) {
    width = w;
    height = h;
    const std::size_t luma = static_cast<std::size_t>(w) * h;
    y.resize(luma);
    u.resize(luma / 4);
    v.resize(luma / 4);
}

void rgba_to_yuv420(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                    Yuv420& out) {
    out.resize(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::uint32_t half = width / 2;
    for (std::uint32_t line = 0; line + 1 < height; line += 2) {
        const std::uint8_t* top = rgba.data() + row * line;
        const std::uint8_t* bottom = top + row;
        luma_row(top, out.y.data() + static_cast<std::size_t>(width) * line, width);
        luma_row(bottom, out.y.data() + static_cast<std::size_t>(width) * (line + 1), width);
        const std::size_t chroma = static_cast<std::size_t>(half) * (line / 2);
        chroma_row(top, bottom, out.u.data() + chroma, out.v.data() + chroma, half);
    }
}

}  // namespace velorin::capture
