#pragma once
// The latest note end over any run of a note list in logarithmic time, so
// that many placements of a long motif, trimmed or not, measure cheaply.
#include <cstddef>
#include <limits>
#include <vector>

#include "song/model/note.hpp"

namespace velorin {

// The end of material without notes: placing it adds nothing.
inline constexpr float no_notes = -std::numeric_limits<float>::infinity();

// The later of two ends; a NaN never wins.
inline float later(float a, float b) {
    return b > a ? b : a;
}

class RangeEnds {
  public:
    explicit RangeEnds(const std::vector<Note>& notes);

    // The latest end (start + duration) of the notes lo .. hi - 1.
    float max(std::size_t lo, std::size_t hi) const;

  private:
    std::vector<std::vector<float>> levels_;  // level k: ends of runs of 2^k notes
};

}  // namespace velorin
