// Pictures of real runs: a game over the autopilot fixture song, started and
// stepped a few seconds with the autopilot at the keys, drawn by the renderer
// at 1280 x 720 (and 1920 x 1080) in lanes and piano mode. The pictures are
// kept in the build folder (test-pictures/) to be looked at; the checks
// sample pixels whose colour the drawing rules fix.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "character/character.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

Rgb at(const Canvas& canvas, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t p = canvas.pixel(x, y);
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

void expect_rgb(const Canvas& canvas, std::uint32_t x, std::uint32_t y, Rgb expected, int within,
                const std::string& what) {
    const Rgb got = at(canvas, x, y);
    EXPECT_NEAR(got.r, expected.r, within) << what;
    EXPECT_NEAR(got.g, expected.g, within) << what;
    EXPECT_NEAR(got.b, expected.b, within) << what;
}

fs::path picture_path(const std::string& name) {
    const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
    fs::create_directories(dir);
    return dir / name;
}

void save(const Canvas& canvas, const std::string& name) {
    ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), picture_path(name).c_str()),
              CAIRO_STATUS_SUCCESS);
}

// The background gradient from (8, 10, 28) at the top to (26, 18, 40) at the
// bottom shows in the window's corners, away from the track and the HUD.
void expect_background_corners(const Canvas& canvas) {
    const std::uint32_t w = canvas.width();
    const std::uint32_t h = canvas.height();
    expect_rgb(canvas, 0, 0, {8, 10, 28}, 1, "top-left corner");
    expect_rgb(canvas, 0, h - 1, {26, 18, 40}, 1, "bottom-left corner");
    expect_rgb(canvas, w - 1, h - 1, {26, 18, 40}, 1, "bottom-right corner");
}

class PlayPicture : public ::testing::Test {
  protected:
    // A game over the fixture song without audio, and without characters
    // unless given (the placeholder, which has no pictures).
    std::unique_ptr<Game> game(SongMode mode, float width, float height,
                               std::vector<Character> characters = {}) {
        auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
        EXPECT_TRUE(song.has_value()) << song.error().display();
        std::vector<songs::LibrarySong> list;
        if (song) list.push_back(std::move(*song));
        auto made = std::make_unique<Game>(Config::builtin(), std::move(characters),
                                           std::move(list), std::nullopt);
        made->set_window_size(width, height);
        made->set_all_modes(mode);
        made->set_autopilot(true);
        return made;
    }

    // Starts the song and steps until `seconds` of song time have passed.
    static void play_until(Game& game, float seconds) {
        game.start_song(0);
        while (game.menu().screen() == Screen::Play && game.run().song_time() < seconds)
            game.update();
    }

    Renderer renderer() {
        auto loaded = Renderer::load(std::vector<Character>{Character::placeholder()});
        EXPECT_TRUE(loaded.has_value()) << loaded.error().display();
        return std::move(*loaded);
    }
};

TEST_F(PlayPicture, EmptyTrackBeforeTheRun) {
    auto g = game(SongMode::Lanes, 1280, 720);
    const Renderer r = renderer();
    Canvas canvas(1280, 720);
    cairo_t* cr = cairo_create(canvas.surface());
    const Frame frame = picture_frame(r.art(), scene_of(*g));
    {
        Painter painter(cr, r.font(), frame.scale);
        draw_play(painter, frame, r.art().at(0), play_view(*g));
    }
    cairo_destroy(cr);
    save(canvas, "play_no_run.png");
    expect_background_corners(canvas);
    // Between lanes 1 and 2 the strike line's core is the note glow colour,
    // (0.95, 0.91, 1.0) in the placeholder's theme.
    expect_rgb(canvas, 934, 266, {242, 232, 255}, 1, "strike line core");
    // Its wide accent glow reaches 8 px above, fainter than the core.
    const Rgb glow = at(canvas, 934, 260);
    EXPECT_GT(glow.r, 20);
    EXPECT_LT(glow.r, 242);
}

TEST_F(PlayPicture, LanesRunAtTheReferenceSize) {
    auto g = game(SongMode::Lanes, 1280, 720);
    play_until(*g, 8.0f);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    ASSERT_NE(g->run().session(), nullptr);
    ASSERT_FALSE(g->run().session()->is_piano());
    ASSERT_GT(g->run().session()->combo(), 0u);

    Canvas canvas;
    renderer().draw(canvas, scene_of(*g));
    save(canvas, "play_lanes_1280x720.png");
    ASSERT_EQ(canvas.width(), 1280u);
    ASSERT_EQ(canvas.height(), 720u);
    expect_background_corners(canvas);

    // The strike line's core between lanes 1 and 2: at least the glow
    // colour, lighter where a lane flash lies over it.
    const Rgb strike = at(canvas, 934, 266);
    EXPECT_GE(strike.r, 240);
    EXPECT_GE(strike.g, 230);
    EXPECT_GE(strike.b, 253);

    // The health bar's filled part is violet, light at its right.
    const Rgb health = at(canvas, 200, 90);
    EXPECT_GT(health.b, 230);
    EXPECT_GT(health.r, health.g);
    EXPECT_GT(health.b, health.r);

    // Notes on the track: bright lilac pixels above the strike line inside
    // the track's edges.
    int lit = 0;
    for (std::uint32_t y = 30; y < 255; ++y) {
        for (std::uint32_t x = 700; x < 1150; ++x) {
            const Rgb p = at(canvas, x, y);
            if (p.b > 200 && p.r > 150 && p.g > 130) ++lit;
        }
    }
    EXPECT_GT(lit, 500) << "falling notes";
}

TEST_F(PlayPicture, LanesRunScalesWithTheWindow) {
    auto g = game(SongMode::Lanes, 1920, 1080);
    play_until(*g, 8.0f);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    Canvas canvas;
    renderer().draw(canvas, scene_of(*g));
    save(canvas, "play_lanes_1920x1080.png");
    ASSERT_EQ(canvas.width(), 1920u);
    ASSERT_EQ(canvas.height(), 1080u);
    expect_background_corners(canvas);
    const Rgb strike = at(canvas, 1401, 399);
    EXPECT_GE(strike.r, 240);
    EXPECT_GE(strike.b, 253);
    const Rgb health = at(canvas, 300, 135);
    EXPECT_GT(health.b, 230);
}

TEST_F(PlayPicture, PianoRun) {
    auto g = game(SongMode::Piano, 1280, 720);
    play_until(*g, 8.0f);
    ASSERT_EQ(g->menu().screen(), Screen::Play);
    ASSERT_NE(g->run().session(), nullptr);
    ASSERT_TRUE(g->run().session()->is_piano());

    Canvas canvas;
    renderer().draw(canvas, scene_of(*g));
    save(canvas, "play_piano_1280x720.png");
    expect_background_corners(canvas);

    // The keyboard hangs 80.64 px below the strike line at 266.4: white keys
    // are light near their bottom (cream idle, gold pressed), and the case
    // shows dark just below them. The keys are sampled left of their middle,
    // where their labels are not.
    const float white = 537.6f / 18.0f;
    for (int n = 0; n < 18; ++n) {
        const auto x = static_cast<std::uint32_t>(665.6f + (static_cast<float>(n) + 0.2f) * white);
        const Rgb key = at(canvas, x, 340);
        EXPECT_GT(key.r, 190) << "white key " << n;
        EXPECT_GT(key.g, 150) << "white key " << n;
        const Rgb below = at(canvas, x, 349);
        EXPECT_LT(below.r, 40) << "case below white key " << n;
    }
    // The keyboard's gold top line at 1.5 px above the strike line.
    const Rgb line = at(canvas, 700, 265);
    EXPECT_GT(line.r, 180);
    EXPECT_GT(line.r, line.b);
}

// With a character's hall picture behind it, the track follows the
// character's layout: the strike line's core lies at its strike_y (0.38 of
// the stage) and the hall shows where the gradient would be.
TEST_F(PlayPicture, LanesRunOverACharactersHall) {
    auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
    ASSERT_TRUE(song.has_value()) << song.error().display();
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(*song));
    Game g(Config::builtin(), scan("tests/fixtures/characters"), std::move(list), std::nullopt);
    ASSERT_EQ(g.menu().character().id, "nilo");
    g.set_window_size(1280, 720);
    g.set_autopilot(true);
    play_until(g, 8.0f);
    auto r = Renderer::load(g.menu().characters());
    ASSERT_TRUE(r.has_value()) << r.error().display();
    ASSERT_TRUE(r->art().at(0).background());

    Canvas canvas;
    r->draw(canvas, scene_of(g));
    save(canvas, "play_lanes_hall_1280x720.png");
    // The fixture's hall is 96 x 36, so the stage is 1920 x 720, moved left
    // from x = -320 until the whole track shows; the strike line's core
    // between lanes 1 and 2 lies at the middle of the track there.
    const Frame frame = picture_frame(r->art(), scene_of(g));
    EXPECT_NEAR(frame.w, 1920.0f, 0.01f);
    EXPECT_LT(frame.x, -320.0f);
    const TrackGeometry track(frame, g.menu().character().layout);
    EXPECT_LE(track.strike_span().right, 1280.0f);
    const float strike_x = track.strike_span().at(0.5f);
    const float strike_y = track.strike_y();
    const Rgb strike =
        at(canvas, static_cast<std::uint32_t>(strike_x), static_cast<std::uint32_t>(strike_y));
    EXPECT_GE(strike.r, 236);
    EXPECT_GE(strike.b, 250);
    const Rgb corner = at(canvas, 0, 719);
    EXPECT_FALSE(corner.r == 26 && corner.g == 18 && corner.b == 40)
        << "the hall covers the gradient";
}

// A name too wide for the 210 px under the portrait shrinks, size and
// spacing together, to fit it exactly; a short one keeps 26 px with 3 px
// spacing.
TEST_F(PlayPicture, LongCharacterNamesShrinkToTheHealthBar) {
    const Renderer r = renderer();
    Canvas canvas(64, 64);
    cairo_t* cr = cairo_create(canvas.surface());
    for (const float scale : {1.0f, 1.5f}) {
        Painter painter(cr, r.font(), scale);
        const NameFit short_name = fit_name(painter, "NILO", scale);
        EXPECT_FLOAT_EQ(short_name.size, 26.0f * scale);
        EXPECT_FLOAT_EQ(short_name.spacing, 3.0f * scale);

        const std::string long_name = "ALEXANDRA MONTGOMERY-VALENTINE";
        const float natural = painter.text_width(26.0f * scale, 3.0f * scale, long_name);
        ASSERT_GT(natural, 210.0f * scale);
        const NameFit fit = fit_name(painter, long_name, scale);
        EXPECT_NEAR(fit.size / (26.0f * scale), 210.0f * scale / natural, 1e-4f);
        EXPECT_NEAR(fit.spacing / fit.size, 3.0f / 26.0f, 1e-5f);
        EXPECT_NEAR(painter.text_width(fit.size, fit.spacing, long_name), 210.0f * scale,
                    0.5f * scale);
    }
    cairo_destroy(cr);
}

// The largest difference of one channel between two pictures of one size.
int largest_difference(const Canvas& a, const Canvas& b) {
    int largest = 0;
    for (std::uint32_t y = 0; y < a.height(); ++y) {
        for (std::uint32_t x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.pixel(x, y);
            const std::uint32_t q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d =
                    static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff);
                largest = std::max(largest, d < 0 ? -d : d);
            }
        }
    }
    return largest;
}

// The renderer copies the unchanging parts of the play picture from layers
// it keeps; the picture must be the one drawn from scratch, frame after
// frame, in both modes and after the window size changes.
TEST_F(PlayPicture, KeptLayersDrawTheSamePicture) {
    for (const SongMode mode : {SongMode::Lanes, SongMode::Piano}) {
        auto g = game(mode, 1280, 720);
        const Renderer r = renderer();
        play_until(*g, 6.0f);
        for (const auto& [w, h] :
             {std::pair{1280.0f, 720.0f}, {1280.0f, 720.0f}, {900.0f, 700.0f}}) {
            g->set_window_size(w, h);
            for (int i = 0; i < 20; ++i) g->update();
            Canvas kept;
            r.draw(kept, scene_of(*g));
            Canvas fresh(kept.width(), kept.height());
            cairo_t* cr = cairo_create(fresh.surface());
            const Frame frame = picture_frame(r.art(), scene_of(*g));
            {
                Painter painter(cr, r.font(), frame.scale);
                painter.clear(palette::clear);
                draw_play(painter, frame, r.art().at(0), play_view(*g));
            }
            cairo_destroy(cr);
            EXPECT_LE(largest_difference(kept, fresh), 2)
                << (mode == SongMode::Piano ? "piano " : "lanes ") << w << "x" << h;
        }
    }
}

// A layout may spread the track far beyond the window: the kept glows and
// flashes then keep to the window, and a held lane's glow leaves the rest of
// the picture drawn.
TEST_F(PlayPicture, ATrackFarBeyondTheWindowStillDrawsThePicture) {
    Character wide = Character::placeholder();
    wide.layout.bottom_left.x = -5000.0f;
    wide.layout.bottom_right.x = 5000.0f;
    wide.layout.strike_y = 0.4f;
    wide.layout.bottom_left.y = wide.layout.bottom_right.y = 0.42f;
    auto g = game(SongMode::Lanes, 1280, 720, {wide});
    play_until(*g, 6.0f);
    g->set_autopilot(false);
    g->handle_key(Key::KeyD, true);
    g->update();
    ASSERT_TRUE(g->run().effects().held[0]);
    auto loaded = Renderer::load(g->menu().characters());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    Canvas kept;
    loaded->draw(kept, scene_of(*g));
    Canvas fresh(kept.width(), kept.height());
    cairo_t* cr = cairo_create(fresh.surface());
    const Frame frame = picture_frame(loaded->art(), scene_of(*g));
    {
        Painter painter(cr, loaded->font(), frame.scale);
        painter.clear(palette::clear);
        draw_play(painter, frame, loaded->art().at(0), play_view(*g));
    }
    cairo_destroy(cr);
    save(kept, "play_wide_track.png");
    EXPECT_LE(largest_difference(kept, fresh), 2);
}

// Every screen is drawn at the game's window size, and the stage is fitted
// to the hall of the character shown: the current one, or on the character
// screen the one under the cursor.
TEST_F(PlayPicture, EveryScreenAtTheWindowSize) {
    auto g = game(SongMode::Lanes, 640, 360);
    const Renderer r = renderer();
    Canvas canvas;
    for (const Screen screen : {Screen::Title, Screen::Characters, Screen::Songs, Screen::Loading,
                                Screen::Play, Screen::Pause, Screen::Results, Screen::Settings}) {
        g->show(screen, 1, 0);
        r.draw(canvas, scene_of(*g));
        EXPECT_EQ(canvas.width(), 640u) << static_cast<int>(screen);
        EXPECT_EQ(canvas.height(), 360u) << static_cast<int>(screen);
    }
    g->set_window_size(0, 0);
    r.draw(canvas, scene_of(*g));
    EXPECT_EQ(canvas.width(), 1u);
    EXPECT_EQ(canvas.height(), 1u);
}

TEST_F(PlayPicture, StageFitsTheShownCharactersHall) {
    auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
    ASSERT_TRUE(song.has_value()) << song.error().display();
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(*song));
    Game g(Config::builtin(), scan("tests/fixtures/characters"), std::move(list), std::nullopt);
    g.set_window_size(1280, 720);
    const Art art = Art::load(std::vector<Character>(2, Character::placeholder()));
    // Without pictures both halls count as 16:9: the stage is the window.
    EXPECT_EQ(picture_frame(art, scene_of(g)), Frame::fit(1280, 720, default_aspect));

    auto loaded = Renderer::load(g.menu().characters());
    ASSERT_TRUE(loaded.has_value());
    const Frame frame = picture_frame(loaded->art(), scene_of(g));
    EXPECT_NEAR(frame.w, 1920.0f, 0.01f);  // the 96 x 36 hall, cropped at the sides
    EXPECT_NEAR(frame.x, -320.0f, 0.01f);

    ASSERT_GE(g.menu().characters().size(), 2u);
    g.show(Screen::Characters, g.menu().characters().size(), 1);
    EXPECT_EQ(scene_of(g).shown_character, 1u);
    g.show(Screen::Songs, 1, 0);
    EXPECT_EQ(scene_of(g).shown_character, g.menu().character_index());
}

}  // namespace
}  // namespace velorin::ui
