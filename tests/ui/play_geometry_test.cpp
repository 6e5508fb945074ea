// Where the play picture's pieces lie, as numbers: the track on screen at
// 1280 x 720 with the default layout (the stage is then the window), sparks,
// letters, popup, the HUD banner's range and the piano keyboard.
#include <gtest/gtest.h>

#include <optional>

#include "character/layout.hpp"
#include "ui/frame.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/track_body.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

// In pixels: far above the rounding of float at coordinates near 1000, yet too small for a visible
// shift to pass.
constexpr float tolerance = 0.01f;

Frame reference_frame() {
    return Frame::fit(1280, 720, default_aspect);
}

// The label is printed on failure, since the line reported lies in this helper and not in the
// calling test.
void expect_point(Point actual, Point expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(TrackGeometry, DefaultLayoutOnTheReferenceScreen) {
    const Layout layout;
    const TrackGeometry track(reference_frame(), layout);
    EXPECT_NEAR(track.far_y(), 0.031f * 720, tolerance);
    EXPECT_NEAR(track.strike_y(), 0.37f * 720, tolerance);
    const Span near = track.strike_span();
    EXPECT_NEAR(near.left, 0.52f * 1280, tolerance);
    EXPECT_NEAR(near.right, 0.94f * 1280, tolerance);
    const Span far = track.span_at(track.far_y());
    EXPECT_NEAR(far.left, 0.621f * 1280, tolerance);
    EXPECT_NEAR(far.right, 0.86f * 1280, tolerance);
    // The strike line spans (0.94 - 0.52) * 1280 = 537.6 pixels, shared by four lanes: 134.4 each.
    EXPECT_NEAR(track.lane_width(), 537.6f / 4, tolerance);
    // Linear fall fraction 1 is the strike line, 0 the far line, and past
    // 1.3 a note stays where 1.3 puts it.
    EXPECT_NEAR(track.fall_y(1.0f), track.strike_y(), tolerance);
    EXPECT_NEAR(track.fall_y(0.0f), track.far_y(), tolerance);
    EXPECT_NEAR(track.fall_y(-0.5f), track.far_y(), tolerance);
    EXPECT_NEAR(track.fall_y(2.0f), track.fall_y(1.3f), tolerance);
    // Perspective: halfway through the fall a note is less than halfway down.
    EXPECT_LT(track.fall_y(0.5f), track.height_at(0.5f));
}

TEST(TrackGeometry, StageOffsetAndScaleMoveTheTrack) {
    // 1000 x 1000 covers a 16:9 stage of 1777.78 x 1000 starting at x = -388.89.
    const Layout layout;
    const TrackGeometry track(Frame::fit(1000, 1000, default_aspect), layout);
    EXPECT_NEAR(track.strike_y(), 370.0f, tolerance);
    // The wider tolerance makes up for expected values rounded to three decimals. The edge lies at
    // about 535.56.
    EXPECT_NEAR(track.strike_span().left, -388.889f + 0.52f * 1777.778f, 0.05f);
}

TEST(TrackGeometry, SparksLettersAndPopup) {
    const Layout layout;
    const TrackGeometry track(reference_frame(), layout);
    const float lw = 134.4f;
    expect_point(track.lane_hit_point(1), {665.6f + 1.5f * lw, 266.4f}, "lane 1 hit point");

    Spark spark{.lane = 1, .x = 0.25f, .y = -0.5f, .age = 0.0f, .life = 0.5f, .size = 1.0f};
    expect_point(spark_centre(track, spark), {665.6f + 1.5f * lw + 0.5f * lw, 266.4f - lw},
                 "spark offset in doubled lane widths");
    struct Row {
        float age;
        float scale;
        float radius;
        const char* what;
    };
    for (const Row& row : {Row{0.0f, 1.0f, 5.0f, "newborn spark"},
                           Row{0.25f, 2.0f, 5.0f, "half its life at scale 2"},
                           Row{0.45f, 1.0f, 1.0f, "dying spark keeps a fifth of its size"},
                           Row{0.5f, 1.0f, 1.0f, "at the end of its life"}}) {
        spark.age = row.age;
        EXPECT_NEAR(spark_radius(spark, row.scale), row.radius, tolerance) << row.what;
    }

    // Letters just below the strike line, centred in their lanes at that height.
    const Point letter = lane_letter_point(track, 0);
    EXPECT_NEAR(letter.y, 22.32f + 1.09f * (266.4f - 22.32f), tolerance);
    const Span at_letter = track.span_at(letter.y);
    EXPECT_NEAR(letter.x, at_letter.left + at_letter.width() / 8.0f, tolerance);
    EXPECT_LT(at_letter.left, track.strike_span().left);  // the edges carry on below

    // The popup lies below the letters, over the track's middle at their height.
    const float letters_y = 22.32f + 1.09f * (266.4f - 22.32f);
    expect_point(popup_point(track, 1.0f), {at_letter.at(0.5f), letters_y + 44.0f},
                 "popup at scale 1");
    expect_point(popup_point(track, 0.5f), {at_letter.at(0.5f), letters_y + 22.0f},
                 "popup at scale 0.5");
}

TEST(TrackGeometry, BannerLeftOfTheTrackOnlyWhenTheTrackReachesUpToIt) {
    const Layout layout;
    const Range wide = banner_range(TrackGeometry(reference_frame(), layout), reference_frame());
    EXPECT_NEAR(wide.x0, 390.0f, tolerance);
    // The left edge at the column's bottom, y = 132: 0.621 - (132/720 -
    // 0.031) / 0.339 * 0.101 of 1280.
    const float xl = (0.621f - (132.0f / 720.0f - 0.031f) / 0.339f * 0.101f) * 1280.0f;
    EXPECT_NEAR(wide.x1, xl - 12.0f, 0.05f);

    // A track that starts below the column leaves the whole width to it,
    // however close its top comes to the portrait block.
    Layout low = layout;
    low.top_left = {0.40f, 0.40f};
    low.top_right = {0.62f, 0.40f};
    low.bottom_left = {0.38f, 0.78f};
    low.bottom_right = {0.87f, 0.78f};
    low.strike_y = 0.78f;
    const Range free = banner_range(TrackGeometry(reference_frame(), low), reference_frame());
    EXPECT_EQ(free.x0, 0.0f);
    EXPECT_EQ(free.x1, 1280.0f);

    Layout left = layout;
    left.top_left = {0.30f, 0.031f};
    left.bottom_left = {0.20f, 0.37f};
    const Range whole = banner_range(TrackGeometry(reference_frame(), left), reference_frame());
    EXPECT_EQ(whole.x0, 0.0f);
    EXPECT_EQ(whole.x1, 1280.0f);
}

TEST(NoteFade, FadesInFallsOnWhenMissedAndVanishesWhenHit) {
    struct Row {
        float f;
        std::optional<Grade> grade;
        std::optional<float> fade;
        const char* what;
    };
    // An empty grade stands for a note not judged yet.
    const std::optional<Grade> open;
    for (const Row& row : {
             Row{0.0f, open, 0.0f, "on the far line: fully transparent"},
             Row{0.06f, open, 0.5f, "halfway through the fade-in"},
             Row{0.12f, open, 1.0f, "fully opaque from 0.12"},
             Row{1.0f, open, 1.0f, "on the strike line"},
             Row{1.2f, Grade::Miss, 0.35f, "a miss keeps falling at 35 %"},
             Row{1.3f, Grade::Miss, 0.35f, "down to 1.3"},
             Row{1.31f, Grade::Miss, std::nullopt, "gone past 1.3"},
             Row{-0.01f, open, std::nullopt, "not yet on the track"},
             Row{0.9f, Grade::Great, std::nullopt, "a hit note is not drawn"},
             Row{0.9f, Grade::Good, std::nullopt, "nor a good one"},
         }) {
        const auto fade = note_fade(row.f, row.grade);
        // Comparing presence first, and stopping on a mismatch, makes it valid to read both values
        // below: once fade holds a value, row.fade does too.
        ASSERT_EQ(fade.has_value(), row.fade.has_value()) << row.what;
        if (fade) {
            EXPECT_NEAR(*fade, *row.fade, 1e-5f) << row.what;
        }
    }
}

TEST(PianoGeometry, KeyboardHangsBelowTheStrikeLine) {
    const Layout layout;
    const piano_view::Rect board = piano_view::keyboard_rect(reference_frame(), layout);
    EXPECT_NEAR(board.x, 665.6f, tolerance);
    EXPECT_NEAR(board.y, 266.4f, tolerance);
    EXPECT_NEAR(board.w, 537.6f, tolerance);
    // The keyboard's height is 2.7 white key widths: 2.7 * 29.87 = 80.64.
    EXPECT_NEAR(board.h, 2.7f * 537.6f / 18.0f, tolerance);

    // Thirty keys from C to F hold 18 white ones: seven in each of two octaves and then C, D, E
    // and F. Black keys take no width of their own but straddle a border, so key 1 is centred on
    // 665.6 + 29.87 = 695.47 and about 18.5 wide.
    const float white = 537.6f / 18.0f;
    struct Row {
        std::uint32_t key;
        piano_view::Rect rect;
        const char* what;
    };
    for (const Row& row : {
             Row{0, {665.6f, 266.4f, white, board.h}, "the low C"},
             Row{1,
                 {665.6f + white - 0.017222f * 537.6f, 266.4f, 2 * 0.017222f * 537.6f,
                  0.62f * board.h},
                 "C sharp on the first border, 62 % down"},
             Row{12, {665.6f + 7 * white, 266.4f, white, board.h}, "the middle C"},
             Row{29, {665.6f + 17 * white, 266.4f, white, board.h}, "the top F"},
         }) {
        const piano_view::Rect rect = piano_view::key_rect(board, row.key);
        EXPECT_NEAR(rect.x, row.rect.x, 0.02f) << row.what;
        EXPECT_NEAR(rect.y, row.rect.y, 0.02f) << row.what;
        EXPECT_NEAR(rect.w, row.rect.w, 0.02f) << row.what;
        EXPECT_NEAR(rect.h, row.rect.h, 0.02f) << row.what;
    }
}

TEST(PianoGeometry, NotesFollowTheirKeyColumnInPerspective) {
    const Layout layout;
    const TrackGeometry track(reference_frame(), layout);
    // Key 0 from the far line (tail 0) to the strike line (head 1).
    const Quad quad = piano_view::note_quad(track, 0, 0.0f, 1.0f);
    // A note leaves 12 % of a white key free on each side, written as a fraction of the whole
    // keyboard so that it scales with the span at either end.
    const float inset = 0.12f / 18.0f;
    // The far line's span starts at 0.621 * 1280 = 794.88 and is 305.92 wide, so this corner is at
    // about 796.92. The corners run clockwise from the back left, and the checks below rely on
    // that order.
    expect_point(quad[0], {794.88f + 305.92f * inset, 22.32f}, "back-left on the far line");
    expect_point(quad[1], {794.88f + 305.92f * (1.0f / 18.0f - inset), 22.32f}, "back-right");
    expect_point(quad[2], {665.6f + 537.6f * (1.0f / 18.0f - inset), 266.4f}, "front-right");
    expect_point(quad[3], {665.6f + 537.6f * inset, 266.4f}, "front-left on the strike line");

    // Ends beyond the drawn range are clamped before the perspective rule.
    const Quad clamped = piano_view::note_quad(track, 5, -1.0f, 3.0f);
    // The tail of -1 must count as 0 and the head of 3 as 1.3, so both quads have to agree corner
    // by corner.
    const Quad limits = piano_view::note_quad(track, 5, 0.0f, 1.3f);
    for (std::size_t i = 0; i < 4; ++i) expect_point(clamped[i], limits[i], "clamped corner");
}

}  // namespace
}  // namespace velorin::ui
