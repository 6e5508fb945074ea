// The play picture at any window shape from 9:16 to 32:9: the whole track,
// its strike line, the key letters, the popup and the HUD stay inside the
// window; the popup never lies over notes still on their way; every bundled
// character gets a HUD banner of the same size.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "character/character.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/hit_timing.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

// Checks where things land in the play picture, for combinations of character, window size and
// song mode. A game is stepped into a song by the autopilot, its scene is turned into a frame, and
// the track, popup, keyboard and hit bar are worked out from that frame and compared with the
// window's edges and with each other. One test also draws the scene and counts the ink of the lane
// letters. Two tests need only the layouts and build their frames without a game. The characters
// are read once and shared by the whole suite.
struct Size {
    std::uint32_t w;
    std::uint32_t h;
};

// The sizes the pictures are checked at, and the extremes of the shapes.
constexpr Size sizes[] = {{1280, 720}, {1000, 1000}, {700, 1000}, {2560, 1080},
                          {640, 360},  {720, 1280},  {2560, 720}, {1920, 1080}};

class PlayFit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        characters_ =
            new std::vector<Character>(scan("assets/characters", [](std::string_view) {}));
        // The placeholder has to stay last: the banner test leaves out the last entry to compare
        // only the scanned characters.
        characters_->push_back(Character::placeholder());
    }
    static void TearDownTestSuite() {
        delete characters_;
        characters_ = nullptr;
    }

    // A game over the fixture song, as one character, stepped into its run
    // with the autopilot at the keys.
    static std::unique_ptr<Game> run(std::size_t character, SongMode mode, Size size) {
        auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // recorded and the song is moved only if there is one.
        EXPECT_TRUE(song.has_value()) << song.error().display();
        std::vector<songs::LibrarySong> list;
        if (song) list.push_back(std::move(*song));
        // The game gets a cast of one, as renderer() does, so index 0 means the same character in
        // the scene and in the art.
        std::vector<Character> cast{(*characters_)[character]};
        auto game = std::make_unique<Game>(Config::builtin(), std::move(cast), std::move(list),
                                           std::nullopt);
        game->set_window_size(static_cast<float>(size.w), static_cast<float>(size.h));
        // Size, mode and autopilot are all set before the song starts, so the run has them from
        // its first step.
        game->set_all_modes(mode);
        game->set_autopilot(true);
        game->start_song(0);
        // Ends at eight seconds of song time, or earlier if the game leaves the play screen. A
        // caller that needs the play screen must check for it, as the test with pictures does.
        while (game->menu().screen() == Screen::Play && game->run().song_time() < 8.0f)
            game->update();
        return game;
    }

    static Renderer renderer(std::size_t character) {
        auto loaded = Renderer::load(std::vector<Character>{(*characters_)[character]});
        EXPECT_TRUE(loaded.has_value()) << loaded.error().display();
        return std::move(*loaded);
    }

    // Owned by the suite: created before its first test and deleted after its last. The tests only
    // read it, so their order does not matter.
    static inline std::vector<Character>* characters_ = nullptr;
};

// Points on the edge count as inside. The margin moves all four edges inwards: with 12 in a frame
// 1000 wide, x may run from 12 to 988.
bool inside(Point p, const Frame& frame, float margin = 0.0f) {
    return p.x >= margin && p.x <= frame.width - margin && p.y >= margin &&
           p.y <= frame.height - margin;
}

std::string name(const Character& c, Size size) {
    return c.id + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
}

TEST_F(PlayFit, TrackLettersAndPopupStayInsideTheWindow) {
    for (std::size_t i = 0; i < characters_->size(); ++i) {
        const Character& c = (*characters_)[i];
        // Loaded once for each character, outside the loops over sizes and modes, since only the
        // art depends on the character alone.
        const Renderer r = renderer(i);
        for (const Size size : sizes) {
            for (const SongMode mode : {SongMode::Lanes, SongMode::Piano}) {
                SCOPED_TRACE(name(c, size) + (mode == SongMode::Piano ? " piano" : " lanes"));
                auto g = run(i, mode, size);
                const Scene scene = scene_of(*g);
                // Taken from the scene and the art rather than from a plain fit, so that the frame
                // belongs to this mode and window size.
                const Frame frame = picture_frame(r.art(), scene);
                const TrackGeometry track(frame, c.layout);
                for (const Point corner : track.track_quad()) EXPECT_TRUE(inside(corner, frame));
                const Span strike = track.strike_span();
                EXPECT_GE(strike.left - 0.01f * strike.width(), 0.0f) << "strike line's left end";
                EXPECT_LE(strike.right + 0.01f * strike.width(), frame.width)
                    << "strike line's right end";
                if (mode == SongMode::Lanes) {
                    for (std::uint32_t lane = 0; lane < 4; ++lane)
                        EXPECT_TRUE(inside(lane_letter_point(track, lane), frame))
                            << "lane " << lane;
                    const Point popup = popup_point(track, frame.scale);
                    // The popup's centre plus its scaled half height is its lower edge; half a
                    // pixel is left for rounding.
                    EXPECT_LE(popup.y + popup_half_height * frame.scale, frame.height + 0.5f);
                } else {
                    // The piano has a keyboard and a popup place of its own, so neither the lane
                    // letters nor the lanes' popup point apply here.
                    const piano_view::Rect board = piano_view::keyboard_rect(frame, c.layout);
                    EXPECT_LE(board.y + board.h, frame.height) << "keyboard";
                    const Point popup = piano_view::popup_point(frame, c.layout);
                    EXPECT_LE(popup.y + popup_half_height * frame.scale, frame.height + 0.5f);
                }
            }
        }
    }
}

// The hit-error bar, its ticks and caret lie inside the window, below the
// popup, the key letters and the strike line's glow (lanes) or the keyboard
// (piano), where no note comes: for every character at every window shape.
TEST_F(PlayFit, HitBarStaysInsideTheWindowClearOfNotesAndLetters) {
    for (std::size_t i = 0; i < characters_->size(); ++i) {
        const Character& c = (*characters_)[i];
        const Renderer r = renderer(i);
        for (const Size size : sizes) {
            for (const SongMode mode : {SongMode::Lanes, SongMode::Piano}) {
                SCOPED_TRACE(name(c, size) + (mode == SongMode::Piano ? " piano" : " lanes"));
                auto g = run(i, mode, size);
                const Frame frame = picture_frame(r.art(), scene_of(*g));
                const float s = frame.scale;
                const TrackGeometry track(frame, c.layout);
                const bool piano = mode == SongMode::Piano;
                const Point popup =
                    piano ? piano_view::popup_point(frame, c.layout) : popup_point(track, s);
                // The bar is placed from the popup, so the popup point must be the one for this
                // mode. The timing window comes from the same built-in settings the game was made
                // with.
                const HitBar bar = hit_bar(popup, s, Config::builtin().good_window);
                // -1 and 1 are the two ends of the bar's scale. Three scaled pixels are added
                // beyond each, so that a mark standing right at the end still fits.
                EXPECT_GE(bar.x_of(-1.0f) - 3.0f * s, 0.0f) << "left end";
                EXPECT_LE(bar.x_of(1.0f) + 3.0f * s, frame.width) << "right end";
                EXPECT_LE(bar.bottom(s), frame.height + 0.5f) << "caret";
                // Strictly below: touching edges would fail too.
                EXPECT_GT(bar.top(s), popup.y + popup_half_height * s) << "below the popup";
                if (piano) {
                    const piano_view::Rect board = piano_view::keyboard_rect(frame, c.layout);
                    EXPECT_GT(bar.top(s), board.y + board.h) << "below the keyboard";
                } else {
                    // Lane 0 stands for all four letters; ten scaled pixels reach from a letter's
                    // middle to below it.
                    const float letters = lane_letter_point(track, 0).y + 10.0f * s;
                    EXPECT_GT(bar.top(s), letters) << "below the key letters";
                    EXPECT_GT(bar.top(s), track.strike_y() + 8.0f * s) << "below the glow";
                }
            }
        }
    }
}

// The popup's box, at its largest, lies wholly below the strike line's glow
// (lanes) or the keyboard (piano): notes on their way never pass under it.
TEST_F(PlayFit, PopupLiesBelowWhereNotesApproach) {
    // Heights are used below without the frame's scale, unlike in the tests above, which fits only
    // a size where the scale is 1. Another size here would need them multiplied.
    const Frame frame = Frame::fit(1280, 720, default_aspect);
    for (std::size_t i = 0; i < characters_->size(); ++i) {
        const Character& c = (*characters_)[i];
        SCOPED_TRACE(c.id);
        const TrackGeometry track(frame, c.layout);
        const Point lanes = popup_point(track, frame.scale);
        EXPECT_GT(lanes.y - popup_half_height, track.strike_y() + 8.0f) << "lanes popup";
        const piano_view::Rect board = piano_view::keyboard_rect(frame, c.layout);
        const Point piano = piano_view::popup_point(frame, c.layout);
        EXPECT_GT(piano.y - popup_half_height, board.y + board.h) << "piano popup";
    }
}

// Pictures at the sizes that cut the track before: the letter of every lane
// is drawn inside the window, in its light ink.
TEST_F(PlayFit, PicturesShowEveryLaneLetter) {
    for (const Size size : {Size{1000, 1000}, Size{700, 1000}, Size{2560, 1080}, Size{640, 360}}) {
        // The first scanned character, so it depends on the order in which scan returns them.
        const std::size_t nilo = 0;
        const Character& c = (*characters_)[nilo];
        SCOPED_TRACE(name(c, size));
        auto g = run(nilo, SongMode::Lanes, size);
        // The run may have ended before eight seconds; without the play screen there would be no
        // lanes to look at.
        ASSERT_EQ(g->menu().screen(), Screen::Play);
        const Renderer r = renderer(nilo);
        Canvas canvas;
        const Scene scene = scene_of(*g);
        r.draw(canvas, scene);
        const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
        fs::create_directories(dir);
        cairo_surface_write_to_png(canvas.surface(), (dir / ("play_fit_" + std::to_string(size.w) +
                                                             "x" + std::to_string(size.h) + ".png"))
                                                         .c_str());
        const Frame frame = picture_frame(r.art(), scene);
        const TrackGeometry track(frame, c.layout);
        // Half the side of the square searched around a letter: at scale 1 it is 12 pixels, ten
        // for the letter and two to spare.
        const float half = 10.0f * frame.scale + 2.0f;
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            const Point p = lane_letter_point(track, lane);
            // Fatal, because the loops below turn the coordinates into unsigned numbers. With the
            // margin equal to the search's reach, no pixel read can lie left of or above the
            // window.
            ASSERT_TRUE(inside(p, frame, half)) << "lane " << lane;
            int ink = 0;
            for (int y = static_cast<int>(p.y - half); y <= static_cast<int>(p.y + half); ++y) {
                for (int x = static_cast<int>(p.x - half); x <= static_cast<int>(p.x + half); ++x) {
                    const std::uint32_t px =
                        canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    const int sum =
                        static_cast<int>(((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff));
                    // The three channels add up to at most 765, so 420 asks for an average of more
                    // than 140, bright enough to leave out a dark ground.
                    if (sum > 420) ++ink;
                }
            }
            // Four bright pixels are enough; the test asks whether a letter is there, not which
            // one.
            EXPECT_GT(ink, 3) << "the letter of lane " << lane << " is drawn";
        }
    }
}

// Every bundled character's banner gets the same room: the threshold that
// squeezed one of them to 57 % of the others no longer decides.
TEST_F(PlayFit, BundledCharactersGetBannersOfOneSize) {
    for (const Size size : sizes) {
        std::vector<float> widths;
        for (std::size_t i = 0; i + 1 < characters_->size(); ++i) {
            const Layout& layout = (*characters_)[i].layout;
            // Done in two steps: a plain fit gives the scale that the track's box is worked out
            // with, and the second fit then makes room for that box.
            const float scale = Frame::fit(size.w, size.h, default_aspect).scale;
            const Frame frame = Frame::fit_showing(size.w, size.h, default_aspect,
                                                   track_box(layout, scale, default_aspect, false));
            const Range range = banner_range(TrackGeometry(frame, layout), frame);
            widths.push_back(range.x1 - range.x0);
        }
        // With no character scanned there would be no smallest or largest width to read below.
        ASSERT_FALSE(widths.empty());
        const auto [low, high] = std::minmax_element(widths.begin(), widths.end());
        // The widths are in window pixels, so they are compared within one size only. If the
        // widest is 300, the narrowest must be at least 270.
        EXPECT_GE(*low, 0.9f * *high) << size.w << "x" << size.h;
    }
}

}  // namespace
}  // namespace velorin::ui
