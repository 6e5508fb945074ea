#pragma once
// Frame times of a windowed run, summed up at its end: the median and 99th
// percentile of the work of a frame and of the time from one frame to the
// next, and the frames that took longer than the 1/60 s budget.
#include <chrono>
#include <string>
#include <vector>

namespace velorin {

class FrameLog {
  public:
    using Duration = std::chrono::duration<double, std::milli>;
    static constexpr double budget_ms = 1000.0 / 60.0;

    // `draw` is the part of the work spent drawing the picture.
    void add(Duration work, Duration draw, Duration period);
    std::string summary() const;
    bool empty() const { return work_.empty(); }

  private:
    std::vector<double> work_;
    std::vector<double> draw_;
    std::vector<double> period_;
};

}  // namespace velorin
