#pragma once
// Menu screens rendered headless from a game over fixture songs and
// characters in a temporary folder. Every picture is also written to
// screens/{name}.png in the build folder, to be looked at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_fixture.hpp"
#include "game/view/make_views.hpp"
#include "ui/art.hpp"
#include "ui/font.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"
#include "ui/screens/screens.hpp"

namespace velorin::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int brightness() const { return r + g + b; }
};

// One rendered picture and what the checks ask of it.
class Picture {
  public:
    Picture(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                   cairo_surface_destroy) {}

    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }

    // The picture must have been flushed since it was last drawn into.
    Rgb at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface_.get()) +
                          y * cairo_image_surface_get_stride(surface_.get());
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    Rgb at(float x, float y) const {
        return at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    // The pixels of the box (window pixels, clipped to the picture) that pass `ink`.
    int count(float x0, float y0, float x1, float y1, const std::function<bool(Rgb)>& ink) const {
        int n = 0;
        const int l = std::max(0, static_cast<int>(x0)),
                  r = std::min(width(), static_cast<int>(x1));
        const int t = std::max(0, static_cast<int>(y0)),
                  b = std::min(height(), static_cast<int>(y1));
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (ink(at(x, y))) ++n;
        return n;
    }

    // The horizontal extent of the inked pixels in the box, or {1, 0} for none.
    std::pair<int, int> ink_columns(float x0, float y0, float x1, float y1,
                                    const std::function<bool(Rgb)>& ink) const {
        int left = 1, right = 0;
        bool any = false;
        const int l = std::max(0, static_cast<int>(x0)),
                  r = std::min(width(), static_cast<int>(x1));
        const int t = std::max(0, static_cast<int>(y0)),
                  b = std::min(height(), static_cast<int>(y1));
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                if (!ink(at(x, y))) continue;
                left = any ? std::min(left, x) : x;
                right = any ? std::max(right, x) : x;
                any = true;
            }
        return {left, right};
    }

  private:
    std::shared_ptr<cairo_surface_t> surface_;
};

// The highlight's pulse at the game's running time.
inline float ui_pulse(const Game& game) {
    return static_cast<float>(std::sin(game.menu().running_time() * 4) * 0.5 + 0.5);
}

// Light text: the cream and gold of labels and headings.
inline bool light(Rgb c) {
    return c.brightness() > 480;
}
// The gold of the selected row's label and markers: red high, blue clearly lower.
inline bool gold(Rgb c) {
    return c.r > 200 && c.g > 170 && c.b < 200 && c.r - c.b > 50;
}

// A screen drawing as the renderer calls it, with the whole art list.
using Draw = std::function<void(ui::Painter&, const ui::Frame&, const ui::Art&, const Game&)>;

class ScreenTest : public GameTest {
  protected:
    static void SetUpTestSuite() {
        auto loaded = ui::load_font();
        ASSERT_TRUE(loaded) << loaded.error().display();
        font_ = new ui::Font(std::move(*loaded));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }

    // A character folder with a hall picture (a night-blue gradient with a
    // lit floor) and a portrait (a disc of the given colour).
    Character character(const std::string& id, const std::string& name, double r, double g,
                        double b) {
        const fs::path folder = root_ / "characters" / id;
        fs::create_directories(folder);
        {
            cairo_surface_t* hall = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 180);
            cairo_t* cr = cairo_create(hall);
            cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 180);
            cairo_pattern_add_color_stop_rgb(sky, 0, 0.10, 0.12, 0.30);
            cairo_pattern_add_color_stop_rgb(sky, 1, r * 0.6, g * 0.6, b * 0.6);
            cairo_set_source(cr, sky);
            cairo_paint(cr);
            cairo_pattern_destroy(sky);
            cairo_set_source_rgb(cr, r, g, b);
            cairo_rectangle(cr, 0, 140, 320, 40);
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_write_to_png(hall, (folder / "hall.png").c_str());
            cairo_surface_destroy(hall);
        }
        {
            cairo_surface_t* face = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
            cairo_t* cr = cairo_create(face);
            cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, r, g, b);
            cairo_arc(cr, 64, 60, 36, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_write_to_png(face, (folder / "portrait.png").c_str());
            cairo_surface_destroy(face);
        }
        Character c;
        c.id = id;
        c.name = name;
        c.folder = folder;
        return c;
    }

    std::vector<Character> cast() {
        return {character("nilo", "Nilo", 0.85, 0.55, 0.30),
                character("aria", "Aria", 0.35, 0.6, 0.95),
                character("vesper", "Vesper", 0.7, 0.35, 0.8)};
    }

    // A game over the songs (file name, text) with a save directory holding
    // `scores` ("{score} {key}" lines) and the fixture characters.
    std::unique_ptr<Game> game_over(const std::vector<std::pair<std::string, std::string>>& files,
                                    const std::string& scores = {}) {
        std::vector<songs::LibrarySong> list;
        for (const auto& [name, text] : files) list.push_back(song(name, text));
        if (!scores.empty()) put("save/scores.cfg", scores);
        auto game = std::make_unique<Game>(Config::builtin(), cast(), std::move(list),
                                           SaveDir(root_ / "save"));
        art_ = ui::Art::load(game->menu().characters());
        return game;
    }

    // The songs of the short fixture, named songN.track.
    std::unique_ptr<Game> game_with(std::size_t count, const std::string& scores = {}) {
        std::vector<std::pair<std::string, std::string>> files;
        for (std::size_t i = 0; i < count; ++i) files.emplace_back(fmt_name(i), short_song);
        return game_over(files, scores);
    }

    // Renders the game at the window size over a black window and keeps the
    // picture as screens/{name}.png.
    Picture render(Game& game, const Draw& draw, const std::string& name, int width = 1280,
                   int height = 720) {
        game.set_window_size(static_cast<float>(width), static_cast<float>(height));
        Picture picture(width, height);
        cairo_t* cr = cairo_create(picture.surface());
        const ui::Frame frame = ui::Frame::fit(
            width, height, art_.at(game.menu().character_index()).background_aspect());
        ui::Painter painter(cr, *font_, frame.scale);
        painter.clear({0, 0, 0, 1});
        draw(painter, frame, art_, game);
        cairo_destroy(cr);
        cairo_surface_flush(picture.surface());
        const fs::path folder = fs::path(VELORIN_BINARY_DIR) / "screens";
        fs::create_directories(folder);
        cairo_surface_write_to_png(picture.surface(), (folder / (name + ".png")).c_str());
        return picture;
    }

    // A screen drawn with the current character's art from its view of the game.
    template <auto Screen, auto View>
    static Draw with_current() {
        return [](ui::Painter& p, const ui::Frame& f, const ui::Art& art, const Game& g) {
            Screen(p, f, art.at(g.menu().character_index()), View(g));
        };
    }
    // An overlay over the play picture, from its view of the game.
    template <auto Overlay, auto View>
    static Draw overlay() {
        return [](ui::Painter& p, const ui::Frame& f, const ui::Art&, const Game& g) {
            Overlay(p, f, View(g));
        };
    }
    // The character choice with every character's art.
    static Draw characters_screen() {
        return [](ui::Painter& p, const ui::Frame& f, const ui::Art& art, const Game& g) {
            ui::draw_characters(p, f, art, characters_view(g));
        };
    }

    inline static ui::Font* font_ = nullptr;
    ui::Art art_;
};

}  // namespace velorin::testing
