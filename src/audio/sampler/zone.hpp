#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "song/model/sound.hpp"

namespace velorin {

// The zone of a sampled sound that plays `pitch`: the first zone whose bounds
// contain it, otherwise the zone whose nearer bound is closest (ties keep the
// earlier zone). Nothing only when there are no zones.
std::optional<std::size_t> choose_zone(std::span<const SampleZone> zones, float pitch);

}  // namespace velorin
