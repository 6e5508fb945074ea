// The results of the last run: its grade in a laurel, the score, the longest
// combo, the count of each judgement, the accuracy and the hits' timing, and
// the two rows to go on.
#include <fmt/core.h>

#include <array>
#include <string>
#include <string_view>

#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/results_timing.hpp"
#include "ui/screens/screen_texts.hpp"
#include "ui/screens/screens.hpp"
#include "ui/text/grade_look.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

constexpr float results_dim = 0.72f;
constexpr float heading_y = 96.0f;
constexpr float title_y = 136.0f;
constexpr float title_size = 18.0f;
// Taken off twice from the window's width to get the room for the title.
constexpr float title_margin = 40.0f;  // kept free at each side of the window
constexpr Color title_colour{0.97f, 0.95f, 0.90f, 0.85f};

// A practice run's choices under the title.
constexpr float practice_y = 160.0f;
constexpr float practice_size = 14.0f;
constexpr Color practice_colour{0.91f, 0.77f, 0.45f, 0.9f};

// Distances from the centre line, scaled with the frame: at 1280 wide and scale 1 the laurel is
// centred at x 390 and the score column at x 700.
constexpr float laurel_left_of_centre = 250.0f;
constexpr float laurel_y = 270.0f;
constexpr float laurel_size = 80.0f;

// The score column, right of the window's centre line.
constexpr float column_right_of_centre = 60.0f;
constexpr float score_y = 232.0f;
constexpr float score_size = 44.0f;
constexpr float score_spacing = 2.0f;
constexpr Color score_colour{0.97f, 0.95f, 0.90f, 1.0f};
constexpr float best_y = 276.0f;
constexpr float best_size = 16.0f;
constexpr float best_spacing = 3.0f;
constexpr float combo_y = 308.0f;
constexpr float combo_size = 18.0f;
constexpr Color combo_colour{0.97f, 0.95f, 0.90f, 0.85f};

// The judgement table: one line per grade.
constexpr std::array<float, 4> table_y{352.0f, 378.0f, 404.0f, 430.0f};
// Grade words start this far left of the centre line and counts end this far right of it, so
// counts of different lengths line up at their last digit.
constexpr float table_half_width = 90.0f;
constexpr float table_size = 17.0f;
constexpr Color count_colour{0.97f, 0.95f, 0.90f, 1.0f};

// Found by row.index, so the order must match the rows of the results menu.
constexpr std::array<std::string_view, 2> results_labels{"Play again", "Back to songs"};

}  // namespace

// Paints from back to front: the character's art, the dim, then the texts from the top down, and
// the menu rows and hint last. The heights are fixed reference positions, so a line that is left
// out leaves its gap and nothing below moves up.
void draw_results(Painter& painter, const Frame& frame, const CharacterArt& art,
                  const ResultsView& view) {
    const float s = frame.scale;
    const float cx = frame.width / 2;
    draw_background(painter, frame, art);
    draw_dim(painter, frame, results_dim);
    // Without results only the dimmed background is drawn, with no rows or hint either. The
    // reference below relies on this check.
    if (!view.results) return;
    const Results& results = *view.results;

    draw_heading(painter, frame, heading_y, results.failed ? "SONG FAILED" : "SONG COMPLETE");
    // A long title is fitted to the window less both margins, and the size and spacing that come
    // back must be used for drawing, as they may differ from those asked for.
    const FittedText title =
        fit_text(painter, title_size * s, 0.0f, results.title, frame.width - 2 * title_margin * s);
    painter.text_spaced({cx, title_y * s}, title.size, title.spacing, Align::centre, title_colour,
                        title.text);
    if (results.practice) {
        std::string text = results.practice_text;
        // Passes are named only once there is one: 1 adds "1 pass" and 3 adds "3 passes", set
        // apart by two spaces.
        if (results.loops > 0)
            text += fmt::format("  {} {}", results.loops, results.loops == 1 ? "pass" : "passes");
        // A practice run with no choices to name and no passes draws nothing here.
        if (!text.empty()) {
            painter.text({cx, practice_y * s}, practice_size * s, Align::centre, practice_colour,
                         text);
        }
    }

    const Point laurel{cx - laurel_left_of_centre * s, laurel_y * s};
    draw_laurel(painter, laurel, laurel_size * s, menu_colour::dark_gold);
    // Shares its centre with the laurel and comes after it, so the grade lies on top.
    painter.gold_text(laurel, laurel_size * s, 0.0f, Align::centre, rank_name(results.rank));

    const float column = cx + column_right_of_centre * s;
    painter.text_spaced({column, score_y * s}, score_size * s, score_spacing * s, Align::centre,
                        score_colour, score_digits(results.score));
    // One line serves both marks, and practice wins: a practice run reads "PRACTICE" even when
    // new_best is set.
    if (results.new_best || results.practice) {
        painter.gold_text({column, best_y * s}, best_size * s, best_spacing * s, Align::centre,
                          results.practice ? "PRACTICE" : "NEW BEST");
    }
    painter.text({column, combo_y * s}, combo_size * s, Align::centre, combo_colour,
                 fmt::format("MAX COMBO {}", results.max_combo));

    // The index g picks the line's height, the Grade and the count together. Grade's values 0 to 3
    // must therefore stay in the order of results.counts, or words and numbers would no longer
    // belong to each other.
    for (std::size_t g = 0; g < table_y.size(); ++g) {
        const float y = table_y[g] * s;
        const Grade grade = static_cast<Grade>(g);
        painter.text({cx - table_half_width * s, y}, table_size * s, Align::left,
                     grade_colour(grade), grade_word(grade));
        painter.text({cx + table_half_width * s, y}, table_size * s, Align::right, count_colour,
                     fmt::format("{}", results.counts[g]));
    }

    draw_results_timing(painter, frame, results);

    draw_labelled_rows(painter, view.menu, results_labels);
    draw_hint(painter, frame, "Up/Down Select    Enter Confirm    Esc Songs");
}

}  // namespace velorin::ui
