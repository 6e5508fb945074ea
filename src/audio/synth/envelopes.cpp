/*
 * Turns a note's pitch and volume curves into point lists for a voice, with positions as fractions
 * of the note's length.
 */
#include "audio/synth/envelopes.hpp"

namespace velorin {

std::vector<WavePoint> frequency_envelope(const Note& note, const Tuning& tuning,
                                          float base_frequency, float detune_steps) {
    const std::vector<WavePoint> curve = note.pitch_curve();
    const float pitch = note.pitch + detune_steps;
    if (curve.empty()) {
        return {WavePoint{0.0f, pitch_to_frequency_in(tuning, pitch, base_frequency), kEase}};
    }
    std::vector<WavePoint> points;
    points.reserve(curve.size());
    for (const WavePoint& p : curve) {
        // The offset is added to the detuned pitch before the tuning converts the sum to Hz, so
        // detune moves each point by the same number of steps.
        points.push_back(
            WavePoint{p.x, pitch_to_frequency_in(tuning, pitch + p.y, base_frequency), p.curve});
    }
    return points;
}

std::vector<WavePoint> repeat_envelope(std::span<const WavePoint> points, std::uint32_t count) {
    if (count <= 1) return std::vector<WavePoint>(points.begin(), points.end());
    std::vector<WavePoint> out;
    out.reserve(points.size() * count);
    const float n = static_cast<float>(count);
    for (std::uint32_t j = 0; j < count; ++j) {
        for (const WavePoint& p : points) {
            // With count 2, a point at 0.5 lands at 0.25 and 0.75. The end of one repetition and
            // the start of the next can share a position, which makes a jump if their values
            // differ.
            out.push_back(WavePoint{p.x / n + static_cast<float>(j) / n, p.y, p.curve});
        }
    }
    return out;
}

std::vector<WavePoint> volume_envelope(const Note& note, float factor) {
    const float scale = note.volume * factor;
    if (note.volume_curve.empty()) return {WavePoint{0.0f, scale, kEase}};
    std::vector<WavePoint> points = repeat_envelope(note.volume_curve, note.repeat);
    // Scaling comes after repeating, so each repetition has the same level.
    for (WavePoint& p : points) p.y *= scale;
    return points;
}

}  // namespace velorin
