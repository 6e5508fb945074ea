/*
 * Stretches interleaved audio by adding up blocks that start every half block in the output, while
 * their nominal source positions advance by that step divided by the factor. Each block after the
 * first may shift within the search range to where dot() finds the best match with what followed
 * the previous block. Each choice depends on the one before, so blocks are laid in order.
 */
#include "audio/sampler/stretch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace velorin {
namespace {

// Dot product with independent partial sums so the compiler can keep several
// lanes busy; the similarity search spends nearly all its time here.
float dot(const float* a, const float* b, std::size_t n) {
    float s[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (std::size_t k = 0; k < 8; ++k) s[k] += a[i + k] * b[i + k];
    }
    float total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; i < n; ++i) total += a[i] * b[i];
    return total;
}

}  // namespace

std::vector<float> stretch(std::span<const float> samples, std::size_t channels, float factor,
                           std::size_t window, std::size_t search) {
    const std::size_t c = std::max<std::size_t>(channels, 1);
    const std::size_t frames = samples.size() / c;
    if (!(factor > 0.0f) || !std::isfinite(factor) || factor == 1.0f || frames <= 1) {
        return std::vector<float>(samples.begin(), samples.end());
    }
    const double g = factor;
    const double wanted = std::round(static_cast<double>(frames) * g);
    // A factor so large that the output cannot be held is treated as no stretch.
    if (!(wanted < static_cast<double>(std::size_t{1} << 40) / static_cast<double>(c))) {
        return std::vector<float>(samples.begin(), samples.end());
    }
    // A tiny factor can round to 0 frames; the block loop then never runs and the result is empty.
    const auto out_frames = static_cast<std::size_t>(wanted);
    std::vector<float> out(out_frames * c, 0.0f);

    // Even and at least 2, so it splits into two equal halves, and never above frames, so frames -
    // w cannot underflow. A window of 1322 on 1001 frames becomes 1000.
    std::size_t w = std::min(window, frames);
    w -= w % 2;
    w = std::max<std::size_t>(w, 2);
    const std::size_t h = w / 2;
    std::vector<float> rise(h);
    // Overlapping blocks are weighted rise[m] and 1 - rise[m], which add to 1, so the sum needs no
    // rescaling.
    for (std::size_t m = 0; m < h; ++m) {
        rise[m] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(m) /
                                 static_cast<double>(w)));
    }

    // Energy of every run of h frames, from prefix sums of squares.
    std::vector<double> prefix(frames + 1, 0.0);
    for (std::size_t f = 0; f < frames; ++f) {
        double e = 0.0;
        for (std::size_t k = 0; k < c; ++k) {
            const double x = samples[f * c + k];
            e += x * x;
        }
        prefix[f + 1] = prefix[f] + e;
    }
    auto energy = [&](std::size_t start) { return prefix[start + h] - prefix[start]; };

    const std::size_t last_start = frames - w;
    const float* in = samples.data();
    std::size_t previous = 0;
    for (std::size_t r = 0; r < out_frames; r += h) {
        const bool first = r == 0;
        const bool last = r + h >= out_frames;
        // At factor 2, r = 661 maps to source frame 331; the cap leaves room for a whole block.
        const auto nominal = std::min(
            static_cast<std::size_t>(std::llround(static_cast<double>(r) / g)), last_start);
        std::size_t source = nominal;
        if (!first) {
            // Where the previous block would simply continue. Since previous is at most frames -
            // w, the h frames from here stay inside the input.
            const std::size_t natural = previous + h;
            const double reference_energy = energy(natural);
            if (reference_energy > 0.0) {
                const float* reference = in + natural * c;
                // Dividing by both energies compares shape, not loudness, so a candidate cannot
                // win by level alone.
                auto similarity = [&](std::size_t candidate) {
                    const double e = energy(candidate);
                    if (!(e > 0.0)) return 0.0;
                    return static_cast<double>(dot(in + candidate * c, reference, h * c)) /
                           std::sqrt(e * reference_energy);
                };
                const std::size_t low = nominal > search ? nominal - search : 0;
                const std::size_t high = std::min(last_start, nominal + search);
                // Starting from the nominal place and replacing it only on a strictly better score
                // keeps it on ties.
                double best = similarity(nominal);
                for (std::size_t candidate = low; candidate <= high; ++candidate) {
                    if (candidate == nominal) continue;
                    const double s = similarity(candidate);
                    if (s > best) {
                        best = s;
                        source = candidate;
                    }
                }
            }
        }
        previous = source;

        // With 1500 frames out and w = 1000, blocks start at 0, 500 and 1000, and the last is cut
        // to 500.
        const std::size_t length = std::min(w, out_frames - r);
        for (std::size_t m = 0; m < length; ++m) {
            // The first block has nothing before it to overlap, so its rising half stays at full
            // weight.
            float weight = 1.0f;
            if (m < h) {
                if (!first) weight = rise[m];
            } else if (!last) {
                weight = 1.0f - rise[m - h];
            }
            const float* from = in + (source + m) * c;
            float* to = out.data() + (r + m) * c;
            for (std::size_t k = 0; k < c; ++k) to[k] += from[k] * weight;
        }
    }
    return out;
}

}  // namespace velorin
