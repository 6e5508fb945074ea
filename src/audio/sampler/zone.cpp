/*
 * Picks a zone in two passes, first by containment and then by distance to the nearer bound.
 */
#include "audio/sampler/zone.hpp"

#include <cmath>
#include <limits>

namespace velorin {

std::optional<std::size_t> choose_zone(std::span<const SampleZone> zones, float pitch) {
    if (zones.empty()) return std::nullopt;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].covers(pitch)) return i;
    }
    // With zones 0 to 10 and 20 to 30, pitch 14 is 4 and 6 away, so index 0 wins.
    std::size_t best = 0;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const float distance =
            std::min(std::fabs(zones[i].low - pitch), std::fabs(pitch - zones[i].high));
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace velorin
