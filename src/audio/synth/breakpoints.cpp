#include "audio/synth/breakpoints.hpp"

#include "audio/synth/fast_math.hpp"

namespace velorin {

float BreakpointReader::scan(std::span<const WavePoint> points, float w) {
    const std::size_t count = points.size();
    if (count == 0) return 0.0f;
    if (count == 1 || !(w > points[0].x)) return points[0].y;
    if (w < last_w_) segment_ = 1;
    last_w_ = w;
    // Every point before segment_ lay at or before an earlier (smaller) w, so
    // the first point strictly after w cannot be among them.
    while (segment_ < count && !(points[segment_].x > w)) ++segment_;
    if (segment_ >= count) return points[count - 1].y;
    const WavePoint& a = points[segment_ - 1];
    const WavePoint& b = points[segment_];
    const float width = b.x - a.x;
    const float t = width == 0.0f ? 1.0f : (w - a.x) / width;
    return a.y + (b.y - a.y) * fast::shape(a.curve, t);
}

float evaluate_breakpoints(std::span<const WavePoint> points, float w) {
    BreakpointReader reader;
    return reader.at(points, w);
}

}  // namespace velorin
