#pragma once

#include <cstddef>
#include <span>

#include "song/model/wave_point.hpp"

namespace velorin {

// Evaluates a breakpoint list (pitch or volume points of a voice) at positions
// that only move forwards, remembering the segment it is in so each read is
// constant time. Reading at an earlier position restarts the scan. The reader
// holds no pointer to the list, so its owner may be moved or copied freely.
//   empty list: 0; one point: its value; at or before the first point: the
//   first value; past the last point: the last value; otherwise the segment
//   whose end lies strictly after w, shaped by its starting point's curve.
class BreakpointReader {
  public:
    float at(std::span<const WavePoint> points, float w) {
        // Most notes hold one pitch and one volume: answer those without a scan.
        if (points.size() == 1) return points[0].y;
        return scan(points, w);
    }

  private:
    float scan(std::span<const WavePoint> points, float w);

    std::size_t segment_ = 1;
    float last_w_ = 0.0f;
};

// One-off evaluation with the same rules.
float evaluate_breakpoints(std::span<const WavePoint> points, float w);

}  // namespace velorin
