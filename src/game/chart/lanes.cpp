/*
 * Spreads notes over the lanes by ranking each pitch among its neighbours, and thins a chart by
 * the time between notes. The lanes depend on which notes stand next to each other, so thinning
 * first drops notes and then assigns every lane again.
 */
#include "game/chart/lanes.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

// The same tolerance merges near-equal pitches and later looks a note up among the merged ones, so
// a pitch that was merged away still finds the entry that absorbed it.
constexpr float same_pitch = 0.01f;

}  // namespace

std::vector<std::uint32_t> assign_lanes(std::span<const float> pitches) {
    const std::size_t n = pitches.size();
    std::vector<std::uint32_t> lanes(n);
    std::uint32_t previous = 1;
    std::vector<float> window;
    window.reserve(13);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i >= 6 ? i - 6 : 0;
        const std::size_t to = std::min(i + 7, n);
        window.assign(pitches.begin() + static_cast<std::ptrdiff_t>(from),
                      pitches.begin() + static_cast<std::ptrdiff_t>(to));
        std::uint32_t lane = previous;
        if (window.size() >= 2) {
            // A total order, so that pitches that are not numbers sort last.
            std::sort(window.begin(), window.end(), [](float a, float b) {
                return std::isnan(b) ? !std::isnan(a) : (!std::isnan(a) && a < b);
            });
            std::size_t k = 0;
            for (const float pitch : window) {
                // Compacts the sorted window in place. The negated test keeps nan pitches as
                // entries of their own, since no comparison with nan holds.
                if (k == 0 || !(std::fabs(pitch - window[k - 1]) <= same_pitch))
                    window[k++] = pitch;
            }
            // With one distinct pitch there is nothing to rank, so the note stays on the previous
            // lane; a chart that opens this way starts on lane 1.
            if (k >= 2) {
                std::size_t e = 0;
                for (std::size_t j = 0; j < k; ++j) {
                    if (std::fabs(window[j] - pitches[i]) <= same_pitch) {
                        e = j;
                        break;
                    }
                }
                const float spread = static_cast<float>(k - 1);
                // Centres the ranks on 1.5, the middle of the lanes. Two pitches take lanes 1 and
                // 2; three take 0, 2 and 3; five, with a step of 0.75, take 0, 1, 2, 2 and 3.
                const float s = k == 2 ? 1.0f : k == 3 ? 1.5f : 3.0f / spread;
                const float offset = 1.5f - spread * 0.5f * s;
                const float raw = std::floor(static_cast<float>(e) * s + offset + 0.5f);
                lane = static_cast<std::uint32_t>(std::clamp(raw, 0.0f, 3.0f));
            }
        }
        lanes[i] = lane;
        previous = lane;
    }
    return lanes;
}

void relane(Chart& chart) {
    std::vector<float> pitches;
    pitches.reserve(chart.notes.size());
    for (const ChartNote& note : chart.notes) pitches.push_back(note.pitch);
    const auto lanes = assign_lanes(pitches);
    for (std::size_t i = 0; i < lanes.size(); ++i) chart.notes[i].lane = lanes[i];
}

Chart thin(const Chart& chart, float min_gap) {
    Chart out{chart.title, {}, chart.length, chart.author};
    for (const ChartNote& note : chart.notes) {
        if (out.notes.empty() || note.time - out.notes.back().time >= min_gap)
            out.notes.push_back(note);
    }
    relane(out);
    return out;
}

}  // namespace velorin
