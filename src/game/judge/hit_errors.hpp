#pragma once
// How far off their notes a run's hits were. A hit's error is its press time
// minus its note's time, in seconds: positive when the key went down late,
// negative when early. Every note struck within the good window counts once,
// a hold by its press. The results summarise the errors; the hit-error bar
// shows the last few of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velorin {

// One hit: its error and the song time of its press (seconds).
struct TimedHit {
    float error = 0.0f;
    float at = 0.0f;

    friend bool operator==(const TimedHit&, const TimedHit&) = default;
};

class HitErrors {
  public:
    // The hit-error bar shows this many of the latest hits.
    static constexpr std::size_t recent_count = 20;

    void record(float error, float at) { hits_.push_back({error, at}); }

    // Every hit of the run, in the order played.
    std::span<const TimedHit> all() const { return hits_; }
    // The last `recent_count` hits (fewer at first), oldest first.
    std::span<const TimedHit> recent() const;

  private:
    std::vector<TimedHit> hits_;
};

// The mean of the errors, in seconds; 0 without any.
float mean_error(std::span<const TimedHit> hits);

// The histogram of the results: 10 ms bins from -140 ms to +140 ms. A bin
// holds the errors from its low edge up to (not including) its high edge; the
// last bin also holds +140 ms, and the end bins hold whatever lies beyond.
inline constexpr int histogram_low_ms = -140;
inline constexpr int histogram_bin_ms = 10;
inline constexpr std::size_t histogram_bins = 28;
using Histogram = std::array<std::uint32_t, histogram_bins>;

// The bin of an error in seconds. Errors are read to the whole microsecond,
// so that an edge value such as -0.03f lands in the bin it names.
std::size_t histogram_bin(float error);

// What the results tell of a run's timing.
struct TimingSummary {
    std::size_t hits = 0;
    double mean_ms = 0.0;    // positive: late on average
    double spread_ms = 0.0;  // standard deviation of the errors
    Histogram histogram{};

    friend bool operator==(const TimingSummary&, const TimingSummary&) = default;
};

TimingSummary summarise(std::span<const TimedHit> hits);

}  // namespace velorin
