/*
 * Writes a run's accuracy, mean error and spread as text and draws them with a histogram of the
 * hit errors. draw_results_timing brings the parts together: histogram_box turns the reference
 * pixels into window pixels, and the bars, baseline, zero line and axis labels are then placed
 * from that one box. histogram_bar gets the same largest count for each bin, so the heights
 * compare across the histogram. The text and geometry functions need no painter and keep no state
 * between calls.
 */
#include "ui/screens/results_timing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/screens/menu_style.hpp"

namespace velorin::ui {

namespace {

// Reference pixels. The accuracy stands under the laurel of the grade.
constexpr float accuracy_left_of_centre = 250.0f;
constexpr float accuracy_label_y = 384.0f;
constexpr float accuracy_label_size = 13.0f;
constexpr float accuracy_label_spacing = 3.0f;
constexpr float accuracy_y = 412.0f;
constexpr float accuracy_size = 28.0f;

// The histogram, right of the score column.
constexpr float histogram_right_of_centre = 330.0f;
constexpr float histogram_half_width = 126.0f;
constexpr float histogram_baseline = 430.0f;
constexpr float histogram_height = 70.0f;
constexpr float bar_gap = 1.5f;
constexpr float thinnest_bar = 2.0f;
constexpr float figures_y = 338.0f;
constexpr float figures_size = 15.0f;
constexpr float axis_y = 446.0f;
constexpr float axis_size = 11.0f;

constexpr Color light{0.97f, 0.95f, 0.90f, 0.9f};
constexpr Color axis_colour{0.97f, 0.95f, 0.90f, 0.55f};
constexpr Color zero_line{1.0f, 0.86f, 0.45f, 0.9f};
// Early bins in the early colour of the play screen, late ones in its late colour.
constexpr Color early_bar{0.62f, 0.80f, 1.0f, 0.9f};
constexpr Color late_bar{1.0f, 0.72f, 0.52f, 0.9f};

constexpr std::string_view dash = "\u2014";

// The first bin of errors at or after zero.
constexpr std::size_t zero_bin = static_cast<std::size_t>(-histogram_low_ms / histogram_bin_ms);

}  // namespace

// The test is for a missing value, not for zero: an accuracy of 0 is written "0.00%", a missing
// one as the dash.
std::string results_accuracy_text(std::optional<double> accuracy) {
    if (!accuracy) return std::string(dash);
    // Written as the HUD writes it, and as accuracy.cfg keeps it.
    return fmt::format("{:.2f}%", *accuracy);
}

namespace {

std::string signed_ms(double ms) {
    // One decimal; a mean that rounds to zero shows no sign.
    const double shown = std::round(ms * 10.0) / 10.0;
    // A mean of -0.04 rounds to -0.0, which compares equal to 0.0 here; the signed format below
    // would write it as "-0.0 ms".
    if (shown == 0.0) return "0.0 ms";
    return fmt::format("{:+.1f} ms", shown);
}

}  // namespace

std::string mean_text(const TimingSummary& timing) {
    // The hit count decides, not the mean: a mean of 0 over real hits is a result and is written
    // as "0.0 ms".
    if (timing.hits == 0) return fmt::format("Mean {}", dash);
    return "Mean " + signed_ms(timing.mean_ms);
}

std::string spread_text(const TimingSummary& timing) {
    if (timing.hits == 0) return fmt::format("Spread {}", dash);
    return fmt::format("Spread {:.1f} ms", timing.spread_ms);
}

HistogramBox histogram_box(const Frame& frame) {
    const float s = frame.scale;
    // The offset is scaled but the window's middle is not, as the width is already in window
    // pixels. At width 1920 and scale 1 the centre is 960 + 330 = 1290 and the box runs from 1164
    // to 1416.
    const float centre = frame.width / 2.0f + histogram_right_of_centre * s;
    return {centre - histogram_half_width * s, centre + histogram_half_width * s,
            histogram_baseline * s, histogram_height * s};
}

BarRect histogram_bar(const HistogramBox& box, std::size_t bin, std::uint32_t count,
                      std::uint32_t most, float scale) {
    const float w = box.bin_width();
    const float x = box.x0 + w * static_cast<float>(bin);
    // Also keeps the division below from being 0 / 0 when no bin holds a hit.
    if (count == 0 || most == 0) return {x, box.baseline, w, 0.0f};
    const float share = static_cast<float>(count) / static_cast<float>(most);
    // One hit against a fullest bin of 100 would be 0.7 high in a box of 70; at scale 1 the
    // minimum lifts it to 2, so a lone hit still shows.
    const float h = std::max(share * box.height, thinnest_bar * scale);
    const float gap = bar_gap * scale;
    // Half the gap is taken from either side, so the bar stays centred in its bin. The width floor
    // is one window pixel, unscaled, for windows so small that the gap would use up the bin.
    return {x + gap / 2.0f, box.baseline - h, std::max(w - gap, 1.0f), h};
}

void draw_results_timing(Painter& painter, const Frame& frame, const Results& results) {
    const float s = frame.scale;
    const float cx = frame.width / 2.0f;
    const float ax = cx - accuracy_left_of_centre * s;
    painter.gold_text({ax, accuracy_label_y * s}, accuracy_label_size * s,
                      accuracy_label_spacing * s, Align::centre, "ACCURACY");
    painter.text({ax, accuracy_y * s}, accuracy_size * s, Align::centre, light,
                 results_accuracy_text(results.accuracy));

    const HistogramBox box = histogram_box(frame);
    const TimingSummary& timing = results.timing;
    painter.text({box.x0, figures_y * s}, figures_size * s, Align::left, light, mean_text(timing));
    painter.text({box.x1, figures_y * s}, figures_size * s, Align::right, light,
                 spread_text(timing));

    const std::uint32_t most = *std::max_element(timing.histogram.begin(), timing.histogram.end());
    for (std::size_t bin = 0; bin < histogram_bins; ++bin) {
        const BarRect bar = histogram_bar(box, bin, timing.histogram[bin], most, s);
        if (!(bar.h > 0.0f)) continue;
        painter.fill(Path().rect(bar.x, bar.y, bar.w, bar.h),
                     bin < zero_bin ? early_bar : late_bar);
    }
    painter.stroke(Path().move_to({box.x0, box.baseline}).line_to({box.x1, box.baseline}),
                   axis_colour, 1.0f * s);
    // The left edge of the first bin at or after zero, so early bars end at this line and late
    // ones start from it.
    const float zero_x = box.x0 + box.bin_width() * static_cast<float>(zero_bin);
    // Drawn after the bars to lie over them, and reaching 4 reference pixels above the tallest, so
    // a full bin beside it can't hide it.
    painter.stroke(Path()
                       .move_to({zero_x, box.baseline - box.height - 4.0f * s})
                       .line_to({zero_x, box.baseline + 3.0f * s}),
                   zero_line, 1.0f * s);
    // The end labels are fixed text and must be changed together with the range of the bins.
    painter.text({box.x0, axis_y * s}, axis_size * s, Align::left, axis_colour, "-140 ms");
    painter.text({zero_x, axis_y * s}, axis_size * s, Align::centre, axis_colour, "0");
    painter.text({box.x1, axis_y * s}, axis_size * s, Align::right, axis_colour, "+140 ms");
}

}  // namespace velorin::ui
