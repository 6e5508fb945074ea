/*
 * Turns set-tempo events into a song tempo in two passes: the first reduces the sorted changes to
 * steps with distinct ticks and differing neighbouring tempos, the second writes those steps as a
 * default, a constant, or a point list in beats.
 */
#include "song/track/midi/tempo_map.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;

struct Step {
    std::uint64_t tick;
    float bpm;
};

}  // namespace

SongTempo midi_song_tempo(std::vector<MidiTempoChange> changes, std::uint16_t ticks_per_quarter) {
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const MidiTempoChange& a, const MidiTempoChange& b) { return a.tick < b.tick; });
    std::vector<Step> steps;
    for (const auto& change : changes) {
        // The floor of 1 avoids dividing by zero; 500000 microseconds give 120 bpm.
        const float bpm = static_cast<float>(60'000'000.0 /
                                             std::max<std::uint32_t>(change.micros_per_quarter, 1));
        if (!steps.empty() && steps.back().tick == change.tick) {
            steps.back().bpm = bpm;
            // The replacement may now repeat the tempo before it.
            if (steps.size() > 1 && std::fabs(steps[steps.size() - 2].bpm - bpm) <= kEpsilon)
                steps.pop_back();
            continue;
        }
        if (!steps.empty() && std::fabs(steps.back().bpm - bpm) <= kEpsilon) continue;
        steps.push_back({change.tick, bpm});
    }

    SongTempo tempo;
    if (steps.empty()) return tempo;
    if (steps.size() == 1) {
        tempo.value = TempoRamp{steps[0].bpm, steps[0].bpm};
        return tempo;
    }
    const double tpq = ticks_per_quarter == 0 ? 1.0 : ticks_per_quarter;
    std::vector<WavePoint> points;
    points.reserve(steps.size() * 2 - 1);
    // The first tempo holds from beat 0 even when its change comes later.
    points.push_back({0.0f, steps[0].bpm, kLinear});
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const float beat = static_cast<float>(static_cast<double>(steps[i].tick) / tpq);
        // Two points on one beat make the jump: at 480 ticks per quarter, 120 bpm turning to 90 at
        // tick 960 gives (0, 120), (2, 120), (2, 90).
        points.push_back({beat, steps[i - 1].bpm, kLinear});
        points.push_back({beat, steps[i].bpm, kLinear});
    }
    tempo.value = std::move(points);
    return tempo;
}

}  // namespace velorin
