#pragma once
// Frame times of a windowed run, summed up at its end: the median and 99th
// percentile of the work of a frame and of the time from one frame to the
// next, and the frames that took longer than the 1/60 s budget, with those
// of them that fell inside a run (the steady state a player sees while
// notes fall) counted apart and the slowest listed by frame number.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace velorin {

class FrameLog {
  public:
    using Duration = std::chrono::duration<double, std::milli>;
    static constexpr double budget_ms = 1000.0 / 60.0;
    // How many of the frames over budget the summary names.
    static constexpr std::size_t named_over = 8;

    // `draw` is the part of the work spent drawing the picture; `playing`
    // tells that the frame showed a run in progress.
    void add(Duration work, Duration draw, Duration period, bool playing);
    std::string summary() const;
    bool empty() const { return work_.empty(); }

  private:
    struct Over {
        std::size_t frame;
        double work;
        bool playing;
    };
    std::vector<double> work_;
    std::vector<double> draw_;
    std::vector<double> period_;
    std::vector<Over> over_;
    std::size_t playing_frames_ = 0;
};

}  // namespace velorin
