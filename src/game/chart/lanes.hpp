#pragma once
// Spreading notes over the four lanes by pitch, and thinning dense charts.
#include <cstdint>
#include <span>
#include <vector>

#include "game/chart/chart.hpp"

namespace velorin {

// One lane (0..3) per pitch, in chart order. Each note's lane follows from the
// rank of its pitch among the distinct pitches of the notes around it (six on
// each side), so a melody's shape shows on the lanes.
std::vector<std::uint32_t> assign_lanes(std::span<const float> pitches);

// Assigns the lanes of the chart's notes afresh from their pitches.
void relane(Chart& chart);

// Keeps the first note and every note at least `min_gap` seconds after the last
// kept one, then assigns lanes afresh. Title and length are kept.
Chart thin(const Chart& chart, float min_gap);

}  // namespace velorin
