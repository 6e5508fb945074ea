/*
 * Chooses where a preview begins and copies that stretch out of a stereo mix with both ends faded.
 * Starts are in seconds in both functions; `excerpt` turns them into frames of two floats each.
 */
#include "game/preview/excerpt.hpp"

#include <algorithm>
#include <cmath>

namespace velorin::preview {

float excerpt_start(float length, std::optional<float> chosen) {
    if (!std::isfinite(length) || length <= 0) return 0.0f;
    float start = chosen && std::isfinite(*chosen) ? *chosen : length * default_start_fraction;
    // A song of 15 s would start at 5.25 s but is moved back to 3 s; one of 8 s gives -4, which
    // the last line lifts to 0.
    start = std::min(start, length - excerpt_seconds);
    return std::max(start, 0.0f);
}

std::vector<float> excerpt(std::span<const float> mix, unsigned rate, float start) {
    const std::size_t total = mix.size() / 2;
    // A start past the end becomes `total`, which gives an empty excerpt and keeps `total - first`
    // from wrapping around.
    const auto first = std::min(total, static_cast<std::size_t>(std::max(start, 0.0f) * rate));
    const std::size_t frames =
        std::min(total - first, static_cast<std::size_t>(excerpt_seconds * rate));
    std::vector<float> out(mix.begin() + static_cast<std::ptrdiff_t>(2 * first),
                           mix.begin() + static_cast<std::ptrdiff_t>(2 * (first + frames)));
    // Fades no longer than the excerpt allows: an excerpt shorter than both
    // fades gives each its share.
    const double in = std::min<double>(fade_in_seconds * rate, frames / 3.0);
    // An excerpt of 0.6 s fades in over 0.2 s and out over 0.4 s, so the fades meet without
    // overlapping.
    const double out_frames = std::min<double>(fade_out_seconds * rate, frames * 2.0 / 3.0);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = 1.0;
        if (i < in) gain = i / in;
        // Counts the frames after this one, so the last frame gets gain 0 just as the first does.
        const double left = static_cast<double>(frames - 1 - i);
        if (left < out_frames) gain = std::min(gain, left / out_frames);
        out[2 * i] = static_cast<float>(out[2 * i] * gain);
        out[2 * i + 1] = static_cast<float>(out[2 * i + 1] * gain);
    }
    return out;
}

}  // namespace velorin::preview
