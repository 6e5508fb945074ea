#include "capture/yuv.hpp"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velorin::capture {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// BT.601 limited-range coefficients scaled by 2^15 (so that each fits a
// signed 16-bit lane): luma is 16 + (65.481 R + 128.553 G + 24.966 B) / 255,
// and each chroma row sums to 0 so that grey stays at 128.
constexpr int yr = 8414, yg = 16520, yb = 3208;
constexpr int ur = -4857, ug = -9535, ub = 14392;
constexpr int vr = 14392, vg = -12052, vb = -2340;
constexpr int luma_offset = (16 << 15) + (1 << 14);
// Chroma works on the sum of four pixels, so its scale is 2^17.
constexpr int chroma_offset = (128 << 17) + (1 << 16);

// The plain loops: the whole picture where no vector path exists, and the
// last few pixels of each row where one does. Both paths compute the same
// integers.
void luma_tail(const std::uint8_t* rgba, std::uint8_t* y, std::size_t from, std::size_t width) {
    for (std::size_t x = from; x < width; ++x) {
        const std::uint8_t* p = rgba + 4 * x;
        y[x] = static_cast<std::uint8_t>((yr * p[0] + yg * p[1] + yb * p[2] + luma_offset) >> 15);
    }
}

void chroma_tail(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* u,
                 std::uint8_t* v, std::size_t from, std::size_t half_width) {
    for (std::size_t x = from; x < half_width; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* b = bottom + 8 * x;
        const int r = a[0] + a[4] + b[0] + b[4];
        const int g = a[1] + a[5] + b[1] + b[5];
        const int bl = a[2] + a[6] + b[2] + b[6];
        // The results stay within 16..240, so no clamping is needed.
        u[x] = static_cast<std::uint8_t>((ur * r + ug * g + ub * bl + chroma_offset) >> 17);
        v[x] = static_cast<std::uint8_t>((vr * r + vg * g + vb * bl + chroma_offset) >> 17);
    }
}

#if defined(__SSE2__)
// Four pixels per 32-bit lane group. Masking a pixel word with 0x00FF00FF
// leaves R and B as two 16-bit lanes, and after a shift by 8, G and A; one
// multiply-add of 16-bit pairs per group then gives the weighted sum.
struct Split {
    __m128i rb, ga;
};

Split split(__m128i pixels) {
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    return {_mm_and_si128(pixels, low), _mm_and_si128(_mm_srli_epi32(pixels, 8), low)};
}

__m128i pair(int low, int high) {
    return _mm_set1_epi32((high << 16) | (low & 0xFFFF));
}

__m128i weigh(Split s, __m128i rb_weights, __m128i g_weight, __m128i offset, int shift) {
    const __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(s.rb, rb_weights), _mm_madd_epi16(s.ga, g_weight));
    return _mm_srai_epi32(_mm_add_epi32(sum, offset), shift);
}

__m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void luma_row(const std::uint8_t* rgba, std::uint8_t* y, std::size_t width) {
    const __m128i rb_weights = pair(yr, yb), g_weight = pair(yg, 0);
    const __m128i offset = _mm_set1_epi32(luma_offset);
    std::size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* p = rgba + 4 * x;
        const __m128i a = weigh(split(load(p)), rb_weights, g_weight, offset, 15);
        const __m128i b = weigh(split(load(p + 16)), rb_weights, g_weight, offset, 15);
        const __m128i c = weigh(split(load(p + 32)), rb_weights, g_weight, offset, 15);
        const __m128i d = weigh(split(load(p + 48)), rb_weights, g_weight, offset, 15);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), bytes);
    }
    luma_tail(rgba, y, x, width);
}

// The sum of each horizontal pair of pixels in two rows of eight: four
// 2 × 2 sums, each channel in a 16-bit lane (at most 1020).
__m128i block_sums(__m128i top0, __m128i top1, __m128i bottom0, __m128i bottom1, __m128i mask,
                   int shift) {
    auto lanes = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi32(v, shift), mask); };
    const __m128i first = _mm_add_epi16(lanes(top0), lanes(bottom0));   // pixels 0..3
    const __m128i second = _mm_add_epi16(lanes(top1), lanes(bottom1));  // pixels 4..7
    const __m128 f = _mm_castsi128_ps(first), s = _mm_castsi128_ps(second);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(f, s, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(f, s, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi16(even, odd);
}

void chroma_row(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* u,
                std::uint8_t* v, std::size_t half_width) {
    const __m128i mask = _mm_set1_epi32(0x00FF00FF);
    const __m128i u_rb = pair(ur, ub), u_g = pair(ug, 0);
    const __m128i v_rb = pair(vr, vb), v_g = pair(vg, 0);
    const __m128i offset = _mm_set1_epi32(chroma_offset);
    std::size_t x = 0;
    for (; x + 8 <= half_width; x += 8) {
        __m128i u_parts[2], v_parts[2];
        for (int half = 0; half < 2; ++half) {
            const std::uint8_t* t = top + 8 * x + 32 * half;
            const std::uint8_t* b = bottom + 8 * x + 32 * half;
            const __m128i t0 = load(t), t1 = load(t + 16), b0 = load(b), b1 = load(b + 16);
            const Split sums{block_sums(t0, t1, b0, b1, mask, 0),
                             block_sums(t0, t1, b0, b1, mask, 8)};
            u_parts[half] = weigh(sums, u_rb, u_g, offset, 17);
            v_parts[half] = weigh(sums, v_rb, v_g, offset, 17);
        }
        const __m128i u16 = _mm_packs_epi32(u_parts[0], u_parts[1]);
        const __m128i v16 = _mm_packs_epi32(v_parts[0], v_parts[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x), _mm_packus_epi16(u16, u16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x), _mm_packus_epi16(v16, v16));
    }
    chroma_tail(top, bottom, u, v, x, half_width);
}
#else
void luma_row(const std::uint8_t* rgba, std::uint8_t* y, std::size_t width) {
    luma_tail(rgba, y, 0, width);
}
void chroma_row(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* u,
                std::uint8_t* v, std::size_t half_width) {
    chroma_tail(top, bottom, u, v, 0, half_width);
}
#endif

template <bool vector>
void convert(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
             Yuv420& out) {
    out.resize(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t half = width / 2;
    for (std::uint32_t line = 0; line + 1 < height; line += 2) {
        const std::uint8_t* top = rgba.data() + row * line;
        const std::uint8_t* bottom = top + row;
        std::uint8_t* y = out.y.data() + static_cast<std::size_t>(width) * line;
        std::uint8_t* u = out.u.data() + half * (line / 2);
        std::uint8_t* v = out.v.data() + half * (line / 2);
        if constexpr (vector) {
            luma_row(top, y, width);
            luma_row(bottom, y + width, width);
            chroma_row(top, bottom, u, v, half);
        } else {
            luma_tail(top, y, 0, width);
            luma_tail(bottom, y + width, 0, width);
            chroma_tail(top, bottom, u, v, 0, half);
        }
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
    convert<true>(rgba, width, height, out);
}

void rgba_to_yuv420_plain(std::span<const std::uint8_t> rgba, std::uint32_t width,
                          std::uint32_t height, Yuv420& out) {
    convert<false>(rgba, width, height, out);
}

}  // namespace velorin::capture
