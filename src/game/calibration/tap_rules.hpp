#pragma once
// The rules of a calibration: which click each tap answers, how far from it
// the taps lie (median and spread), and whether that is steady enough to
// become an offset. Times come in as arguments; nothing here keeps time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velorin {

// A measurement needs at least this many taps...
inline constexpr std::size_t min_calibration_taps = 16;
// ...whose interquartile range is at most this wide.
inline constexpr double max_calibration_spread_ms = 60.0;

// Matches taps to clicks. Each tap (seconds on the clicks' clock) answers
// the click nearest to it; taps answering a count-in click, and every tap
// after the first for one click, are not counted. The result is each counted
// tap's distance from its click in ms, late positive, in the order tapped.
std::vector<double> tap_errors_ms(std::span<const double> taps, std::span<const double> clicks,
                                  std::size_t count_in);

// The `q` quantile (0..1) of the values, interpolated linearly between the
// nearest ranks; none for no values.
std::optional<double> quantile(std::vector<double> values, double q);

enum class TapVerdict : std::uint8_t {
    use,         // steady enough: the offset may be used
    too_few,     // fewer than `min_calibration_taps` taps
    too_spread,  // the spread is above `max_calibration_spread_ms`
};

struct TapSummary {
    std::size_t taps = 0;
    double median_ms = 0;  // 0 without taps
    double spread_ms = 0;  // the interquartile range; 0 without taps
    TapVerdict verdict = TapVerdict::too_few;
    // The median rounded to whole ms and kept to the offsets' range
    // (−200..200): late taps give a positive offset.
    std::int32_t offset_ms = 0;
};

TapSummary summarize_taps(std::span<const double> errors_ms);

}  // namespace velorin
