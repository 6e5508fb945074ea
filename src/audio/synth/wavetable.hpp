#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "song/model/wave_point.hpp"

namespace velorin {

// One period of a waveform; voices read it with linear interpolation instead
// of evaluating the waveform per sample.
inline constexpr std::size_t wavetable_size = 256;
using Wavetable = std::vector<float>;

// The tables of a sound's harmonics in harmonic order, shared by every voice
// of that sound within one render.
using WavetableList = std::shared_ptr<const std::vector<Wavetable>>;

// The six built-in waveforms (sine, hill, triangle, saw, hard_square,
// soft_square) sampled at i*2*pi/n; nothing for any other name.
std::optional<Wavetable> builtin_wavetable(std::string_view name, std::size_t n = wavetable_size);

// +1 where i/n < duty, -1 elsewhere.
Wavetable pulse_table(float duty, std::size_t n = wavetable_size);

// A drawn wave: entry i is the periodic evaluation of the points at i/n. No
// points give an empty (silent) table, one point a constant one.
Wavetable drawn_wavetable(std::span<const WavePoint> points, std::size_t n = wavetable_size);

// Linear-interpolated read at `cycles` in [0, 1); the entry after the last is
// the first. An empty table reads 0.
inline float table_lookup(const Wavetable& table, float cycles) {
    const std::size_t size = table.size();
    if (size == 0) return 0.0f;
    const float j = cycles * static_cast<float>(size);
    std::size_t i = j > 0.0f ? static_cast<std::size_t>(j) : 0;
    std::size_t next = i + 1;
    if (i >= size - 1) {
        i = size - 1;
        next = 0;
    }
    return table[i] + (table[next] - table[i]) * (j - static_cast<float>(i));
}

// sum[i] += amplitude * table_lookup(table, cycles[i]) over a block, the
// wrap to the first entry done by index arithmetic instead of a branch.
inline void add_table_reads(const Wavetable& table, float amplitude, const float* __restrict cycles,
                            float* __restrict sum, std::size_t count) {
    const std::size_t size = table.size();
    if (size == 0) {
        const float silent = amplitude * 0.0f;
        for (std::size_t i = 0; i < count; ++i) sum[i] += silent;
        return;
    }
    const float* __restrict entries = table.data();
    const float scale = static_cast<float>(size);
    // Phases lie in [0, 1], so 32-bit indices hold them; the masks pick the
    // last entry and its wrap to the first without a branch.
    const auto last = static_cast<std::int32_t>(size - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const float j = cycles[i] * scale;
        const std::int32_t whole = static_cast<std::int32_t>(j > 0.0f ? j : 0.0f);
        const std::int32_t inside = whole < last ? -1 : 0;
        const std::int32_t k = (whole & inside) | (last & ~inside);
        const std::int32_t next = (k + 1) & inside;
        const float low = entries[k];
        const float high = entries[next];
        sum[i] += amplitude * (low + (high - low) * (j - static_cast<float>(k)));
    }
}

// The same with a gain per sample: sum[i] += amplitude * gains[i] * read.
inline void add_scaled_table_reads(const Wavetable& table, float amplitude,
                                   const float* __restrict gains, const float* __restrict cycles,
                                   float* __restrict sum, std::size_t count) {
    const std::size_t size = table.size();
    if (size == 0) {
        for (std::size_t i = 0; i < count; ++i) sum[i] += amplitude * gains[i] * 0.0f;
        return;
    }
    const float* __restrict entries = table.data();
    const float scale = static_cast<float>(size);
    // Phases lie in [0, 1], so 32-bit indices hold them; the masks pick the
    // last entry and its wrap to the first without a branch.
    const auto last = static_cast<std::int32_t>(size - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const float j = cycles[i] * scale;
        const std::int32_t whole = static_cast<std::int32_t>(j > 0.0f ? j : 0.0f);
        const std::int32_t inside = whole < last ? -1 : 0;
        const std::int32_t k = (whole & inside) | (last & ~inside);
        const std::int32_t next = (k + 1) & inside;
        const float low = entries[k];
        const float high = entries[next];
        sum[i] += amplitude * gains[i] * (low + (high - low) * (j - static_cast<float>(k)));
    }
}

}  // namespace velorin
