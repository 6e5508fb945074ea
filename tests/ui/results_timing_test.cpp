// The timing half of the results after a whole autopilot run, at 1280 x 720
// and 640 x 360: the accuracy under the laurel, the mean and spread over the
// histogram, each bin's bar where its rectangle says and in the early or late
// colour by its side of zero, nothing where a bin is empty. The texts' rules
// are checked as strings.
#include "ui/screens/results_timing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "screens_fixture.hpp"

namespace velorin::testing {
namespace {

TEST(ResultsTimingTexts, AccuracyMeanAndSpread) {
    EXPECT_EQ(ui::results_accuracy_text(97.254), "97.25%");
    EXPECT_EQ(ui::results_accuracy_text(100.0), "100.00%");
    EXPECT_EQ(ui::results_accuracy_text(2.0 / 3.0), "0.67%");
    EXPECT_EQ(ui::results_accuracy_text(75.625), "75.62%") << "as the HUD and accuracy.cfg";
    EXPECT_EQ(ui::results_accuracy_text(std::nullopt), "\u2014");
    TimingSummary timing;
    EXPECT_EQ(ui::mean_text(timing), "Mean \u2014") << "no hits";
    EXPECT_EQ(ui::spread_text(timing), "Spread \u2014");
    timing.hits = 3;
    timing.mean_ms = 4.24;
    timing.spread_ms = 18.26;
    EXPECT_EQ(ui::mean_text(timing), "Mean +4.2 ms");
    EXPECT_EQ(ui::spread_text(timing), "Spread 18.3 ms");
    timing.mean_ms = -12.06;
    EXPECT_EQ(ui::mean_text(timing), "Mean -12.1 ms");
    timing.mean_ms = -0.04;
    EXPECT_EQ(ui::mean_text(timing), "Mean 0.0 ms") << "no sign on a mean that shows as zero";
}

TEST(ResultsTimingBars, TallestForTheFullestBinAndNeverInvisible) {
    const ui::HistogramBox box{100.0f, 380.0f, 430.0f, 70.0f};
    EXPECT_FLOAT_EQ(box.bin_width(), 10.0f);
    const ui::BarRect full = ui::histogram_bar(box, 3, 8, 8, 1.0f);
    EXPECT_FLOAT_EQ(full.h, 70.0f);
    EXPECT_FLOAT_EQ(full.y, 360.0f);
    EXPECT_GT(full.x, 130.0f);
    EXPECT_LT(full.x + full.w, 140.0f);
    EXPECT_FLOAT_EQ(ui::histogram_bar(box, 3, 4, 8, 1.0f).h, 35.0f);
    EXPECT_FLOAT_EQ(ui::histogram_bar(box, 3, 1, 1000, 1.0f).h, 2.0f) << "one hit still shows";
    EXPECT_FLOAT_EQ(ui::histogram_bar(box, 3, 1, 1000, 0.5f).h, 1.0f);
    EXPECT_EQ(ui::histogram_bar(box, 3, 0, 8, 1.0f).h, 0.0f);
}

class ResultsTimingScreen : public ScreenTest {};

bool early_ink(Rgb c) {
    return c.b > 200 && c.g > 150 && c.r < 190;
}
bool late_ink(Rgb c) {
    return c.r > 200 && c.g > 130 && c.b < 160;
}

TEST_F(ResultsTimingScreen, AutopilotRunDrawsItsHistogramAndAccuracy) {
    std::ifstream in("tests/fixtures/game/autopilot.track");
    auto g = game_over({{"etude.track", std::string(std::istreambuf_iterator<char>(in), {})}});
    g->set_autopilot(true);
    g->start_song(0);
    for (int i = 0; i < 100000 && g->menu().screen() == Screen::Play; ++i) g->update();
    ASSERT_EQ(g->menu().screen(), Screen::Results);
    const Results& results = *g->run().results();
    ASSERT_GT(results.timing.hits, 10u);
    ASSERT_TRUE(results.accuracy);

    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Picture pic =
            render(*g, with_current<ui::draw_results, results_view>(),
                   "results_timing_" + std::to_string(w) + "x" + std::to_string(h), w, h);
        const ui::Frame frame = ui::Frame::fit(w, h, 16.0f / 9.0f);
        const float s = frame.scale;
        const ui::HistogramBox box = ui::histogram_box(frame);
        const auto& bins = results.timing.histogram;
        const std::uint32_t most = *std::max_element(bins.begin(), bins.end());
        int drawn = 0;
        for (std::size_t bin = 0; bin < histogram_bins; ++bin) {
            const ui::BarRect bar = ui::histogram_bar(box, bin, bins[bin], most, s);
            const float mid_x = bar.x + bar.w / 2.0f;
            if (bins[bin] == 0) {
                // Where a bar of a tenth of the height would stand: nothing.
                const float y = box.baseline - 0.3f * box.height;
                EXPECT_FALSE(early_ink(pic.at(mid_x, y)) || late_ink(pic.at(mid_x, y)))
                    << "empty bin " << bin;
                continue;
            }
            if (bar.h < 3.0f) continue;  // too thin to sample apart from the axis
            const Rgb inside = pic.at(mid_x, bar.y + bar.h / 2.0f);
            const bool early = bin < histogram_bins / 2;
            EXPECT_TRUE(early ? early_ink(inside) : late_ink(inside))
                << "bin " << bin << " at " << mid_x << ": " << inside.r << "," << inside.g << ","
                << inside.b;
            // Nothing of the bar above its top.
            const Rgb above = pic.at(mid_x, bar.y - 3.0f * s);
            EXPECT_FALSE(early_ink(above) || late_ink(above)) << "above bin " << bin;
            ++drawn;
        }
        EXPECT_GT(drawn, 5);
        // Mean and spread over the histogram, the axis labels under it.
        EXPECT_GT(pic.count(box.x0, 330 * s, box.x0 + 100 * s, 346 * s, light), 20) << "mean";
        EXPECT_GT(pic.count(box.x1 - 110 * s, 330 * s, box.x1, 346 * s, light), 20) << "spread";
        // The accuracy, centred under the laurel.
        const float ax = w / 2.0f - 250 * s;
        const auto [l, r] = pic.ink_columns(ax - 120 * s, 400 * s, ax + 120 * s, 424 * s, light);
        ASSERT_LT(l, r) << "accuracy";
        EXPECT_NEAR((l + r) / 2.0f, ax, 3) << "accuracy";
        EXPECT_GT(r - l, 70 * s) << "the whole figure, not a dash";
    }
}

}  // namespace
}  // namespace velorin::testing
