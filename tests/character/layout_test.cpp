/*
 * Tests the geometry of the note track: reading a Layout from text or from layout.cfg in a folder,
 * the rules its corners and strike line must meet, and how far down the track a falling note
 * appears. Parsing gives either a Layout or one error, chosen in a fixed order. The geometry tests
 * mostly start from a small widening track whose numbers can be worked out by hand. The heights
 * that note_quad returns follow the same perspective rule that fall_fraction is tested for.
 */
#include "character/layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velorin {
namespace {

constexpr float tolerance = 1e-5f;

// Compares each coordinate with a tolerance, because the interpolated values carry float rounding.
// A failure is reported at the lines in here, so the label has to tell which corner was wrong.
void expect_near(Point actual, Point expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A track twice as wide at the strike line as at its top (k = 2), where the
// perspective rule reads p(f) = f / (2 - f).
Layout widening() {
    // Going down from y 0 to y 1, the left edge moves from 0.25 to 0 and the right edge from 0.75
    // to 1. At height y the track therefore starts at 0.25 - 0.25y and is 0.5 + 0.5y wide, which
    // the expected values below rely on.
    Layout layout;
    layout.top_left = {0.25f, 0.0f};
    layout.top_right = {0.75f, 0.0f};
    layout.bottom_left = {0.0f, 1.0f};
    layout.bottom_right = {1.0f, 1.0f};
    layout.strike_y = 1.0f;
    return layout;
}

TEST(LayoutDefaults, AreTheBuiltInTrack) {
    const Layout layout = Layout::defaults();
    EXPECT_EQ(layout.hall, "hall.png");
    EXPECT_EQ(layout.portrait, "portrait.png");
    EXPECT_EQ(layout.top_left, (Point{0.621f, 0.031f}));
    EXPECT_EQ(layout.top_right, (Point{0.86f, 0.031f}));
    EXPECT_EQ(layout.bottom_left, (Point{0.52f, 0.37f}));
    EXPECT_EQ(layout.bottom_right, (Point{0.94f, 0.37f}));
    EXPECT_EQ(layout.strike_y, 0.37f);
    // Layout::load falls back to these values, so they must pass the same rules as a layout that
    // was read.
    EXPECT_TRUE(layout.check());
}

TEST(LayoutParse, ReadsEveryKeyAndKeepsDefaultsOfAbsentOnes) {
    // Headings become key prefixes, so the two image keys stay apart, and Strike nests inside
    // Track to give Track:Strike:y. The extra blanks around stage.png are not part of the value,
    // and the unknown section causes no error.
    const auto layout = Layout::parse(
        "# Background\nimage  stage.png \n# Portrait\nimage face.png\n"
        "# Track\ntop_left_x 0.3\ntop_right_y 0.05\nbottom_right_x 0.99\n"
        "## Strike\ny 0.4\n# Other\nignored yes\n");
    ASSERT_TRUE(layout) << layout.error().display();
    EXPECT_EQ(layout->hall, "stage.png");
    EXPECT_EQ(layout->portrait, "face.png");
    EXPECT_EQ(layout->top_left, (Point{0.3f, 0.031f}));
    EXPECT_EQ(layout->top_right, (Point{0.86f, 0.05f}));
    EXPECT_EQ(layout->bottom_left, (Point{0.52f, 0.37f}));
    EXPECT_EQ(layout->bottom_right, (Point{0.99f, 0.37f}));
    EXPECT_EQ(layout->strike_y, 0.4f);
}

struct BadLayout {
    const char* name;
    const char* text;
    const char* message;
};

TEST(LayoutParse, FailsWithTheFirstBrokenRuleOrValue) {
    // The keys a case leaves out keep their defaults, and those decide which rule breaks: with the
    // top at 0.031 and the bottom at 0.37, a strike line at 0.02 or a top at 0.5 is wrong. The
    // comparisons are strict, as a top level with the bottom fails too.
    const BadLayout cases[] = {
        {"top below bottom", "# Track\ntop_left_y 0.5\n", "track bottom must lie below its top"},
        {"top level with bottom", "# Track\ntop_left_y 0.37\n",
         "track bottom must lie below its top"},
        {"strike above top", "# Track\n## Strike\ny 0.02\n",
         "strike line must lie below the top of the track"},
        {"top edge crossed", "# Track\ntop_left_x 0.9\n",
         "track right edge must lie right of its left edge"},
        {"bottom edge crossed", "# Track\nbottom_right_x 0.5\n",
         "track right edge must lie right of its left edge"},
        {"bottom rule before edge rule", "# Track\ntop_left_y 0.5\ntop_left_x 0.9\n",
         "track bottom must lie below its top"},
        // Only the left edge's heights count: a right edge running upwards is fine
        // for the rules, so this one fails on the strike line alone.
        {"strike rule uses the left top",
         "# Track\ntop_left_y 0.3\nbottom_left_y 0.9\n"
         "## Strike\ny 0.3\n",
         "strike line must lie below the top of the track"},
        {"a word", "# Track\nbottom_left_x left\n",
         "line 2: key Track:bottom_left_x is not a number: invalid float literal"},
        {"empty value", "# Track\nbottom_left_x\n",
         "line 2: key Track:bottom_left_x is not a number: cannot parse float from empty string"},
        {"corners read in order", "# Track\nbottom_left_x a\ntop_right_y b\n",
         "line 3: key Track:top_right_y is not a number: invalid float literal"},
        // Positions far off the stage, or not finite, are refused with their line.
        {"an infinite corner", "# Track\ntop_left_x 0.5\ntop_right_x inf\n",
         "line 3: key Track:top_right_x is inf, outside -1..2"},
        {"a corner that is not a number", "# Track\nbottom_left_y nan\n",
         "line 2: key Track:bottom_left_y is nan, outside -1..2"},
        {"a corner far off the stage", "# Track\n\nbottom_right_x 1e30\n",
         "line 3: key Track:bottom_right_x is 1e30, outside -1..2"},
        {"a strike line far below", "# Track\n## Strike\ny 40\n",
         "line 3: key Track:Strike:y is 40, outside -1..2"},
        {"a negative absurd height", "# Track\ntop_left_y -1e9\n",
         "line 2: key Track:top_left_y is -1e9, outside -1..2"},
        {"line format", "# Track\ntop_left_x 1\ntop_left_x 2\n",
         "Multiple values found for key: Track:top_left_x"},
    };
    for (const BadLayout& c : cases) {
        const auto layout = Layout::parse(c.text);
        ASSERT_FALSE(layout) << c.name;
        EXPECT_EQ(layout.error().display(), c.message) << c.name;
    }
}

TEST(LayoutParse, RightEdgeHeightsAreNotChecked) {
    const auto layout = Layout::parse("# Track\ntop_right_y 0.9\nbottom_right_y 0.1\n");
    EXPECT_TRUE(layout) << layout.error().display();
}

TEST(LayoutLoad, MissingOrNonUtf8FileGivesDefaultsAndABadFileItsError) {
    const auto dir = std::filesystem::path(VELORIN_BINARY_DIR) / "test-scratch" / "layout-load";
    // Starts from an empty folder, so that a layout.cfg left by an interrupted run cannot spoil
    // the missing file case.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(Layout::load(dir).value(), Layout::defaults());

    // The byte ff never occurs in UTF-8. The stream is a temporary, so the file is closed at the
    // end of the statement and complete before load opens it; each later write replaces the
    // content.
    std::ofstream(dir / "layout.cfg", std::ios::binary) << "# Track\ntop_left_x \xff\n";
    EXPECT_EQ(Layout::load(dir).value(), Layout::defaults());

    std::ofstream(dir / "layout.cfg", std::ios::binary) << "# Track\n## Strike\ny 0.02\n";
    EXPECT_EQ(Layout::load(dir).error().display(),
              "strike line must lie below the top of the track");

    std::ofstream(dir / "layout.cfg", std::ios::binary) << "# Track\n## Strike\ny 0.5\n";
    EXPECT_EQ(Layout::load(dir).value().strike_y, 0.5f);

    // A file over the size limit is there and wrong: its error names it and the limit.
    std::filesystem::resize_file(dir / "layout.cfg", std::uintmax_t{40} << 30);
    // The file now measures 40 GiB, so load has to stop on its size instead of reading it through.
    // Where the file system supports sparse files, growing it this way takes hardly any disk
    // space.
    EXPECT_EQ(Layout::load(dir).error().display(),
              (dir / "layout.cfg").string() + ": larger than its limit of 1 MiB");
    std::filesystem::remove_all(dir);
}

TEST(TrackQuad, CutsTheEdgesAtTheEntryAndStrikeLines) {
    Layout layout = widening();
    layout.strike_y = 0.5f;  // the strike line halfway down the edges
    // The corners go round the quad as far-left, far-right, near-right, near-left, and note_quad
    // uses the same order with back for far and front for near. At y 0.5 the left edge has moved
    // to 0.25 - 0.125 = 0.125.
    const Quad quad = layout.track_quad();
    expect_near(quad[0], {0.25f, 0.0f}, "far-left");
    expect_near(quad[1], {0.75f, 0.0f}, "far-right");
    expect_near(quad[2], {0.875f, 0.5f}, "near-right");
    expect_near(quad[3], {0.125f, 0.5f}, "near-left");

    layout.strike_y = 1.5f;  // past the bottom corners: the edges are extended
    // The same straight line continues below the corners: at y 1.5 the left edge is at 0.25 -
    // 0.375 = -0.125, outside the stage, and is not clamped.
    expect_near(layout.track_quad()[2], {1.125f, 1.5f}, "extended near-right");
    expect_near(layout.track_quad()[3], {-0.125f, 1.5f}, "extended near-left");
}

TEST(FallFraction, FollowsThePerspectiveOfTheTrack) {
    const Layout layout = widening();
    // The input is not clamped at either end: 1.5 gives 1.5 / 0.5 = 3 and -1 gives -1 / 3. The
    // divisor reaches zero at f = 2, which note_quad stays clear of by capping the fall at 1.3.
    const float cases[][2] = {
        {0.0f, 0.0f}, {0.5f, 1.0f / 3.0f}, {1.0f, 1.0f}, {1.5f, 3.0f}, {-1.0f, -1.0f / 3.0f},
    };
    for (const auto& [f, p] : cases) EXPECT_NEAR(layout.fall_fraction(f), p, tolerance) << f;

    const Layout standard = Layout::defaults();
    // The built-in track is 0.239 wide at its top and 0.42 at the strike line, so k is about
    // 1.757. Then f / (k - (k - 1)f) is 0.5 / 1.3787, about 0.3627.
    EXPECT_NEAR(standard.fall_fraction(0.5f), 0.362667f, 1e-4f);
    EXPECT_LT(standard.fall_fraction(0.25f), 0.25f);  // slow near the far line
}

TEST(FallFraction, ParallelOrNarrowingTracksMoveLinearly) {
    Layout parallel = widening();
    parallel.top_left = {0.2f, 0.0f};
    parallel.top_right = {0.4f, 0.0f};
    parallel.bottom_left = {0.2f, 1.0f};
    parallel.bottom_right = {0.4f, 1.0f};
    Layout narrowing = parallel;
    narrowing.bottom_left = {0.25f, 1.0f};
    narrowing.bottom_right = {0.35f, 1.0f};
    for (const Layout& layout : {parallel, narrowing}) {
        // The narrowing track has k = 0.5, for which the perspective rule would give 0.3 / 0.65,
        // about 0.46. It must move like the parallel one instead, so a k below 1 counts as 1.
        EXPECT_FLOAT_EQ(layout.fall_fraction(0.3f), 0.3f);
        const Quad quad = layout.note_quad(0, 0.3f);
        EXPECT_NEAR(quad[2].y, 0.3f, tolerance);
        // The back edge trails the front by 0.045 of the fall: 0.3 - 0.045 = 0.255.
        EXPECT_NEAR(quad[0].y, 0.255f, tolerance);
    }
}

TEST(NoteQuad, SpansItsLaneLessMarginsBetweenBackAndFront) {
    const Layout layout = widening();
    // Lane 0 on the strike line: the front edge at v = 1 where the track spans
    // 0..1, the back edge 0.045 earlier in the fall.
    const float back = 0.955f / (2.0f - 0.955f);
    const float back_left = 0.25f - 0.25f * back;
    const float back_width = 1.0f - 2.0f * back_left;
    const Quad on_line = layout.note_quad(0, 1.0f);
    // A lane is a quarter of the track's width, less a margin of 0.02 of that width on both sides.
    // Lane 0 thus spans 0.02 to 0.23 and lane 3 spans 0.77 to 0.98, measured at the height of each
    // edge.
    expect_near(on_line[0], {back_left + back_width * 0.02f, back}, "back-left");
    expect_near(on_line[1], {back_left + back_width * 0.23f, back}, "back-right");
    expect_near(on_line[2], {0.23f, 1.0f}, "front-right");
    expect_near(on_line[3], {0.02f, 1.0f}, "front-left");

    // Lane 3 at the middle of the fall.
    const Quad middle = layout.note_quad(3, 0.5f);
    const float front = 1.0f / 3.0f;
    const float left = 0.25f - 0.25f * front;
    const float width = 1.0f - 2.0f * left;
    // Here the track starts at 1/6 and is 2/3 wide, which puts the front edge between 0.68 and
    // 0.82.
    expect_near(middle[2], {left + width * 0.98f, front}, "lane 3 front-right");
    expect_near(middle[3], {left + width * 0.77f, front}, "lane 3 front-left");
}

TEST(NoteQuad, BackStaysOnTheFarLineAndLateNotesStopAtOnePointThree) {
    const Layout layout = widening();
    // The back edge would be at 0.02 - 0.045, above the far line, and is held at 0 while the front
    // has already moved on to 0.02 / 1.98.
    const Quad entering = layout.note_quad(1, 0.02f);
    EXPECT_EQ(entering[0].y, 0.0f);
    EXPECT_EQ(entering[1].y, 0.0f);
    EXPECT_GT(entering[2].y, 0.0f);

    // Without the cap, a fall of 3 would give 3 / (2 - 3) = -3 and throw a late note back above
    // the track.
    const Quad late = layout.note_quad(2, 3.0f);
    const Quad capped = layout.note_quad(2, 1.3f);
    for (int corner = 0; corner < 2; ++corner) EXPECT_GT(late[corner].y, 1.0f);
    expect_near(late[2], capped[2], "front at 1.3");
    expect_near(late[3], capped[3], "front at 1.3");
    EXPECT_NEAR(late[2].y, 1.3f / 0.7f, tolerance);
    // Both edges are capped, so the note shrinks to nothing past 1.3 + 0.045.
    EXPECT_NEAR(late[0].y, late[3].y, tolerance);
}

}  // namespace
}  // namespace velorin
