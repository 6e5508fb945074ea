/*
 * Collects per-frame timings and condenses them into one line of text. Each add() appends to three
 * parallel lists and also records frames whose work exceeded the budget; summary() computes
 * everything from those on request and changes nothing, so it can be called at any point.
 */
#include "app/frame_log.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {
namespace {

// Takes the values by copy because nth_element reorders them. The position is rounded down,
// without averaging: for four values the median is at 0.5 * 3 = 1.5, so index 1, the second
// smallest. An empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

}  // namespace

void FrameLog::add(Duration work, Duration draw, Duration period, bool playing) {
    // Must come before the push below: work_.size() is then this frame's own number, counted from
    // 0.
    if (work.count() > budget_ms) over_.push_back(Over{work_.size(), work.count(), playing});
    work_.push_back(work.count());
    draw_.push_back(draw.count());
    period_.push_back(period.count());
    if (playing) ++playing_frames_;
}

std::string FrameLog::summary() const {
    const auto over = [](const std::vector<double>& values, double limit) {
        return std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; });
    };
    const auto over_playing =
        std::count_if(over_.begin(), over_.end(), [](const Over& o) { return o.playing; });
    std::vector<Over> slowest = over_;
    std::sort(slowest.begin(), slowest.end(),
              [](const Over& a, const Over& b) { return a.work > b.work; });
    // The min keeps resize from padding a short list with made-up entries.
    slowest.resize(std::min(slowest.size(), named_over));
    std::string named;
    for (const Over& o : slowest)
        named += fmt::format("{}#{} {:.1f} ms{}", named.empty() ? "; slowest " : ", ", o.frame,
                             o.work, o.playing ? " (run)" : "");
    // A period counts as late only past the budget plus a little scheduling slack.
    return fmt::format(
        "frames {} ({} in runs): work median {:.2f} ms, p99 {:.2f} ms, over budget {} ({} in "
        "runs); drawing median {:.2f} ms, p99 {:.2f} ms; period median {:.2f} ms, p99 {:.2f} "
        "ms, late {}{}",
        work_.size(), playing_frames_, percentile(work_, 0.5), percentile(work_, 0.99),
        over_.size(), over_playing, percentile(draw_, 0.5), percentile(draw_, 0.99),
        percentile(period_, 0.5), percentile(period_, 0.99), over(period_, budget_ms + 1.0), named);
}

}  // namespace velorin
