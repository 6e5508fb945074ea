/*
 * Feeds a stereo buffer through libebur128 and reads back its gated loudness and true peak. The
 * meter state lives in a unique_ptr, so each early return frees it.
 */
#include "audio/render/loudness_meter.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace velorin {

namespace {

struct MeterDeleter {
    // The library wants the address of the pointer so it can null it; here that nulls only the
    // local parameter.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

double decibels(double linear) {
    // Zero is caught before the logarithm; an amplitude of 0.5 gives about -6.02.
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

std::optional<LoudnessReading> measure_loudness(std::span<const float> stereo, unsigned rate) {
    std::unique_ptr<ebur128_state, MeterDeleter> meter(
        ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!meter) return std::nullopt;
    // In pieces, so that the meter's own buffers stay small.
    constexpr std::size_t piece = 1u << 16;
    const std::size_t frames = stereo.size() / 2;
    // Counts frames, not floats: 100000 frames go in as 65536 and then 34464.
    for (std::size_t done = 0; done < frames; done += piece) {
        const std::size_t n = std::min(piece, frames - done);
        if (ebur128_add_frames_float(meter.get(), stereo.data() + 2 * done, n) != EBUR128_SUCCESS)
            return std::nullopt;
    }
    LoudnessReading reading;
    if (ebur128_loudness_global(meter.get(), &reading.integrated) != EBUR128_SUCCESS)
        return std::nullopt;
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0.0;
        if (ebur128_true_peak(meter.get(), channel, &value) != EBUR128_SUCCESS) return std::nullopt;
        peak = std::max(peak, value);
    }
    reading.true_peak = decibels(peak);
    return reading;
}

}  // namespace velorin
