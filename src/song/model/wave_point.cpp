/*
 * Evaluates curves given as points sorted by x, either once with flat ends or as a repeating wave
 * of period 1. In both cases the curve of a span's left point shapes the span.
 */
#include "song/model/wave_point.hpp"

namespace velorin {

float sample_envelope(std::span<const WavePoint> points, float x) {
    if (points.empty()) return 0.0f;
    if (points.size() == 1 || x <= points.front().x) return points.front().y;
    if (x >= points.back().x) return points.back().y;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const WavePoint& a = points[i - 1];
        const WavePoint& b = points[i];
        // Points are sorted, so the first b beyond x closes the right span. Where two inner points
        // share an x, the later one's value applies from there on.
        if (x < b.x) {
            const float width = b.x - a.x;
            const float t = width > 0.0f ? (x - a.x) / width : 1.0f;
            return a.curve.interpolate(a.y, b.y, t);
        }
    }
    return points.back().y;  // only reached for NaN positions
}

float sample_wave_at(std::span<const WavePoint> points, float x) {
    if (points.empty()) return 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const WavePoint& a = points[i - 1];
        const WavePoint& b = points[i];
        // The lower bound matters here: an x before the first point must fall through to the wrap
        // below.
        if (a.x <= x && x < b.x) {
            const float width = b.x - a.x;
            const float t = width > 0.0f ? (x - a.x) / width : 1.0f;
            return a.curve.interpolate(a.y, b.y, t);
        }
    }
    // Wrap from the last point to the first point of the next period.
    const WavePoint& first = points.front();
    const WavePoint& last = points.back();
    const float gap = first.x + 1.0f - last.x;
    // With the last point at 0.75 and the first at 0.25 the gap is 0.5, and x = 0 counts as 1.0,
    // giving t = 0.5.
    const float t = gap > 0.0f ? ((x < first.x ? x + 1.0f : x) - last.x) / gap : 1.0f;
    return last.curve.interpolate(last.y, first.y, t);
}

std::vector<float> sample_wave(std::span<const WavePoint> points, std::size_t n) {
    if (points.empty()) return {};
    if (points.size() == 1) return std::vector<float>(n, points.front().y);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // i/n stays below 1, so the start of the period isn't sampled twice.
        out[i] = sample_wave_at(points, static_cast<float>(i) / static_cast<float>(n));
    }
    return out;
}

}  // namespace velorin
