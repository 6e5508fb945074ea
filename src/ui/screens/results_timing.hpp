#pragma once
// The timing half of the results: the run's accuracy under the grade's
// laurel, and right of the score column the mean error and its spread over a
// histogram of the hits' errors (-140..+140 ms in 10 ms bins, early left).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/judge/hit_errors.hpp"
#include "game/run/results.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// "97.25%" (two decimals, as the HUD writes it and accuracy.cfg keeps it), or
// a dash when no note was judged.
std::string results_accuracy_text(std::optional<double> accuracy);
// "Mean +4.2 ms" and "Spread 18.3 ms" (the spread is the errors' standard
// deviation); a dash for each without hits.
std::string mean_text(const TimingSummary& timing);
std::string spread_text(const TimingSummary& timing);

// Where the histogram lies in the window: its left and right ends, the
// baseline its bars stand on and the height of the tallest bar.
struct HistogramBox {
    float x0 = 0.0f;
    float x1 = 0.0f;
    float baseline = 0.0f;
    float height = 0.0f;

    float bin_width() const { return (x1 - x0) / static_cast<float>(histogram_bins); }
};
HistogramBox histogram_box(const Frame& frame);

struct BarRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
// The bar of `bin` holding `count` of the `most` hits in one bin: as tall as
// the box for the fullest bin, never thinner than 2 reference pixels while it
// holds any, nothing (zero height) while empty.
BarRect histogram_bar(const HistogramBox& box, std::size_t bin, std::uint32_t count,
                      std::uint32_t most, float scale);

void draw_results_timing(Painter& painter, const Frame& frame, const Results& results);

}  // namespace velorin::ui
