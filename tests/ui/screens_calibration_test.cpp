// The calibration screen at 1280 x 720 and 640 x 360: the mark lights up
// gold on a click and flashes white in the visual part, is dark between
// clicks, shows the count-in digit; the lines under it say what to do, how
// far the try is or what it found; the rows are centred in their places.
#include <gtest/gtest.h>

#include <vector>

#include "game/calibration/metronome.hpp"
#include "screens_fixture.hpp"
#include "ui/screens/calibration_texts.hpp"

namespace velorin::testing {
namespace {

// Drives real games through calibration tries and checks the drawn pixels, the menu rows and the
// wording. The fixture opens the calibration screen, then steps the game either to a moment on the
// clicks' clock or through a whole try with simulated taps. The tests render the state reached and
// sample it at reference coordinates multiplied by the window's scale. The last test needs no
// game: it fills a view by hand and compares the strings made from it.
constexpr float mark_y = 245;  // reference pixels, the mark's centre
constexpr float mark_radius = 52;

class CalibrationPicture : public ScreenTest {
  protected:
    // Rows are activated by index, so this path depends on the order of the menus: row 1 of the
    // first screen, then the settings row whose index is the enum value. With `visual`, row 1 of
    // the calibration screen switches the part before any try starts.
    std::unique_ptr<Game> calibrating(bool visual = false) {
        auto g = game_with(1);
        g->activate(1);
        g->activate(static_cast<std::size_t>(Setting::CalibrateOffset));
        if (visual) g->activate(1);  // Part
        return g;
    }

    // Starts a try and steps until the clicks' clock reaches `seconds`.
    static void run_to(Game& g, double seconds) {
        g.activate(0);
        // The phase is tested as well as the clock, so a try that ends before `seconds` stops the
        // loop instead of spinning forever.
        while (g.calibration().phase() == CalibrationPhase::running &&
               g.calibration().now() < seconds)
            g.update();
    }

    // Starts a try with a tap `late_ms[i]` after each click to tap, through
    // the tap entry, and steps until the summary shows.
    static void finish_try(Game& g, const std::vector<double>& late_ms) {
        // Entry i belongs to the i-th click after the count-in. The entries must give tap times in
        // rising order, because `next` only moves forward. A list shorter than the clicks leaves
        // the remaining ones untapped, and the loop still steps to the end of the try.
        g.activate(0);
        std::size_t next = 0;
        while (g.calibration().phase() == CalibrationPhase::running) {
            // The clock's value after the coming update. A tap that falls within that step is
            // handed over before the update.
            const double coming = g.calibration().now() + step_seconds;
            if (next < late_ms.size()) {
                const double at =
                    metronome::click_time(metronome::count_in_clicks + next) + late_ms[next] / 1000;
                if (at <= coming) {
                    // The argument is how long before the end of the step the tap happened, so its
                    // exact time survives the stepping. It can't be negative, since `at <=
                    // coming`. At most one tap goes in per step.
                    g.calibration_tap(static_cast<float>(coming - at));
                    ++next;
                }
            }
            g.update();
        }
    }

    Picture shot(Game& g, const std::string& name, int width, int height) {
        // The size is part of the name, so the two renderings of one state get separate names.
        return render(g, with_current<ui::draw_calibration, calibration_view>(),
                      name + "-" + std::to_string(width) + "x" + std::to_string(height), width,
                      height);
    }

    struct Size {
        int width, height;
        // The smaller ratio wins, so the reference area fits the window both ways: 1 for 1280 x
        // 720, 0.5 for 640 x 360.
        float s() const { return std::min(width / 1280.0f, height / 720.0f); }
    };
    static constexpr Size sizes[] = {{1280, 720}, {640, 360}};
};

// Inside the mark, clear of the count-in digit.
Rgb inside_mark(const Picture& pic, float s) {
    // The point lies about 37 reference pixels from the centre (32 left, 18 down), well within the
    // radius of 52. At half size it is 16 left and 9 down.
    return pic.at(pic.width() / 2.0f - 32 * s, mark_y * s + 18 * s);
}

bool lit_gold(Rgb c) {
    // Blue below 140 keeps this apart from `white`, which needs blue above 235; no colour passes
    // both.
    return c.r > 200 && c.g > 150 && c.b < 140;
}
bool white(Rgb c) {
    return c.r > 235 && c.g > 235 && c.b > 235;
}
bool dark(Rgb c) {
    // Brightness runs on a scale that goes past 255, as the thresholds of 400 below show, so 120
    // is very dark.
    return c.brightness() < 120;
}

TEST_F(CalibrationPicture, ReadyShowsTheRingTheLinesAndTheRows) {
    for (const Size size : sizes) {
        SCOPED_TRACE(size.width);
        const float s = size.s(), cx = size.width / 2.0f;
        auto g = calibrating();
        const Picture pic = shot(*g, "calibration-ready", size.width, size.height);
        EXPECT_TRUE(dark(inside_mark(pic, s)));
        // The ring's outline at its right end.
        EXPECT_GT(
            pic.count(cx + (mark_radius - 3) * s, (mark_y - 3) * s, cx + (mark_radius + 3) * s,
                      (mark_y + 3) * s, [](Rgb c) { return c.brightness() > 250; }),
            0);
        // The first line centred at 340.
        const auto [ll, lr] = pic.ink_columns(0, 330 * s, size.width, 350 * s,
                                              [](Rgb c) { return c.brightness() > 400; });
        // Stops here if no ink was found, before a midpoint is taken from meaningless columns.
        ASSERT_LT(ll, lr);
        EXPECT_NEAR((ll + lr) / 2.0f, cx, 3 * s);
        // Three rows: Start (gold, selected), Part, Back, each centred.
        const auto rows = g->menu().rows();
        ASSERT_EQ(rows.size(), 3u);
        // Row rectangles are already in window pixels, so only the expected value is scaled: 430
        // becomes 215 at half size.
        EXPECT_NEAR(rows[0].rect.y, 430 * s, 0.5f);
        for (const MenuRow& row : rows) {
            const Rect& r = row.rect;
            // The search is inset by 40 and 12 reference pixels, so ink near the row's edges can't
            // shift the measured middle.
            const auto [l, rt] = pic.ink_columns(r.x + 40 * s, r.y + 12 * s, r.x + r.w - 40 * s,
                                                 r.y + r.h - 12 * s, light);
            ASSERT_LT(l, rt) << "row " << row.index;
            EXPECT_NEAR((l + rt) / 2.0f, r.x + r.w / 2, 3 * s) << "row " << row.index;
        }
        // Pixel counts shrink with the area, hence `s * s`: more than 20 at full size, more than 5
        // at half.
        EXPECT_GT(pic.count(rows[0].rect.x, rows[0].rect.y, rows[0].rect.x + rows[0].rect.w,
                            rows[0].rect.y + rows[0].rect.h, gold),
                  20 * s * s);
    }
}

TEST_F(CalibrationPicture, TheMarkLightsOnEachClickAndFadesBeforeTheNext) {
    for (const Size size : sizes) {
        SCOPED_TRACE(size.width);
        const float s = size.s();
        for (const bool visual : {false, true}) {
            const std::string part = visual ? "visual" : "sound";
            // On the third count-in click: lit, with its digit 2.
            auto g = calibrating(visual);
            // Clicks are numbered from zero, so 2 is the third; with four counted in, the digits
            // run 4, 3, 2, 1. The extra 5 ms puts the picture just after the click.
            run_to(*g, metronome::click_time(2) + 0.005);
            const Picture on = shot(*g, "calibration-" + part + "-click", size.width, size.height);
            const Rgb c = inside_mark(on, s);
            EXPECT_TRUE(visual ? white(c) : lit_gold(c))
                << part << " " << c.r << "," << c.g << "," << c.b;
            EXPECT_EQ(calibration_view(*g).count_in, 2);
            // The digit stands out of the fill around it.
            const Rgb fill = inside_mark(on, s);
            EXPECT_GT(
                on.count(on.width() / 2.0f - 10 * s, (mark_y - 15) * s, on.width() / 2.0f + 10 * s,
                         (mark_y + 15) * s,
                         [&](Rgb p) { return std::abs(p.brightness() - fill.brightness()) > 60; }),
                10 * s * s)
                << part << ": the digit";
            // Most of a beat later, a click to tap reached: dark again.
            run_to(*g, metronome::click_time(6) + 0.45);
            const Picture off =
                shot(*g, "calibration-" + part + "-between", size.width, size.height);
            EXPECT_TRUE(dark(inside_mark(off, s))) << part;
            // Click 6 follows the four count-in clicks 0 to 3, so it is the third to tap; the view
            // counts those from one.
            EXPECT_EQ(calibration_view(*g).click, 3u);
            EXPECT_EQ(calibration_view(*g).count_in, 0);
        }
    }
}

TEST_F(CalibrationPicture, TheSummaryOffersUseOrSaysWhyNot) {
    for (const Size size : sizes) {
        SCOPED_TRACE(size.width);
        auto g = calibrating();
        // All 24 clicks are tapped 42 ms late, so the median is 42 whichever taps are counted.
        finish_try(*g, std::vector<double>(24, 42.0));
        shot(*g, "calibration-use", size.width, size.height);
        ASSERT_EQ(g->menu().rows().size(), 3u);
        const CalibrationView use = calibration_view(*g);
        EXPECT_EQ(ui::calibration_row_text(use.rows[0], use), "Use +42 ms");

        // Try again is the second row while a Use row stands above it. After the refused try below
        // there is no Use row, and it moves up to index 0.
        g->activate(1);  // Try again
        // Twelve taps are fewer than the 16 needed, so the verdict is a refusal even though they
        // agree perfectly.
        finish_try(*g, std::vector<double>(12, 42.0));
        const Picture refused = shot(*g, "calibration-too-few", size.width, size.height);
        const auto rows = g->menu().rows();
        ASSERT_EQ(rows.size(), 2u);
        const CalibrationView view = calibration_view(*g);
        EXPECT_EQ(ui::calibration_row_text(view.rows[0], view), "Try again");
        // Both lines are written.
        const float s = size.s();
        for (const float y : {340.0f, 374.0f})
            EXPECT_GT(refused.count(0, (y - 8) * s, size.width, (y + 8) * s,
                                    [](Rgb c) { return c.brightness() > 400; }),
                      30 * s)
                << "line at " << y;
    }
}

TEST(CalibrationTexts, LinesForEachPhaseAndVerdict) {
    // One view is changed step by step, so each expectation also depends on the fields set before
    // it.
    CalibrationView view;
    view.clicks = 24;
    view.offset_ms = -5;
    EXPECT_EQ(ui::calibration_lines(view).first,
              "Tap Space or a lane key on each click: 4 count in, then tap 24");
    EXPECT_EQ(ui::calibration_lines(view).second, "Note offset now -5 ms");
    // Only the part changes; the same `offset_ms` is now worded as the visual offset.
    view.part = CalibrationPart::visual;
    EXPECT_EQ(ui::calibration_lines(view).second, "Visual offset now -5 ms");
    EXPECT_EQ(ui::calibration_row_text(CalibrationRow::part, view), "Part: Visual");

    // Running with neither a count-in digit nor a click yet is the moment before the first click.
    view.phase = CalibrationPhase::running;
    EXPECT_EQ(ui::calibration_lines(view).first, "Get ready...");
    view.count_in = 3;
    EXPECT_EQ(ui::calibration_lines(view).first, "Watch: 4 flashes count in");
    view.count_in = 0;
    view.click = 7;
    view.taps = 6;
    EXPECT_EQ(ui::calibration_lines(view).first, "Flash 7 / 24");
    EXPECT_EQ(ui::calibration_lines(view).second, "Taps counted: 6");

    view.phase = CalibrationPhase::done;
    view.part = CalibrationPart::sound;
    // The median 23.4 and spread 12.2 are shown as whole numbers. The summary's `offset_ms` is the
    // proposed value, while the view's own, still -5, is the one in force.
    view.summary = {.taps = 22,
                    .median_ms = 23.4,
                    .spread_ms = 12.2,
                    .verdict = TapVerdict::use,
                    .offset_ms = 23};
    EXPECT_EQ(ui::calibration_lines(view).first, "Median +23 ms    Spread 12 ms    22 taps");
    EXPECT_EQ(ui::calibration_lines(view).second, "Use sets the note offset to +23 ms (now -5 ms)");
    EXPECT_EQ(ui::calibration_row_text(CalibrationRow::use, view), "Use +23 ms");
    // The spread is still 12.2 here: the wording follows the verdict and doesn't judge the numbers
    // again.
    view.summary.verdict = TapVerdict::too_spread;
    EXPECT_EQ(ui::calibration_lines(view).second,
              "The taps spread over more than 60 ms. The note offset stays -5 ms");
    view.summary = {.taps = 9, .median_ms = -3, .verdict = TapVerdict::too_few};
    EXPECT_EQ(ui::calibration_lines(view).second,
              "Too few taps: 16 are needed. The note offset stays -5 ms");
    view.summary = {};
    EXPECT_EQ(ui::calibration_lines(view).first, "No taps counted");
}

}  // namespace
}  // namespace velorin::testing
