/*
 * Turns the game's state into one finished picture. The window size is rounded to whole pixels, a
 * frame is fitted to the shown character's background, and a painter over a fresh Cairo context is
 * passed to draw_screen, which picks the drawing functions for the current screen. Size and frame
 * both come from the game and not from the surface, so a caller's own surface must have the size
 * picture_size gives.
 */
#include "ui/render/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/decorations.hpp"
#include "ui/screens/screens.hpp"
#include "ui/view/play_view.hpp"

namespace velorin::ui {

namespace {

// Cairo refuses image surfaces wider or higher than this.
constexpr float max_side = 32767.0f;

std::uint32_t whole_pixels(float size) {
    // The negated test also sends NaN, zero and negative sizes to 1.
    if (!(size >= 1.0f)) return 1;
    // Capped before rounding: 1279.6 gives 1280, and 50000 gives 32767.
    return static_cast<std::uint32_t>(std::lround(std::min(size, max_side)));
}

}  // namespace

std::expected<Renderer, std::string> Renderer::load(std::span<const Character> characters) {
    auto font = load_font();
    // Without a font the art is not loaded at all.
    if (!font) return std::unexpected(font.error());
    return Renderer(std::move(*font), Art::load(characters));
}

std::size_t shown_character(const Game& game) {
    return game.screen() == Screen::Characters ? game.cursor() : game.character_index();
}

PictureSize picture_size(const Game& game) {
    return {whole_pixels(game.width()), whole_pixels(game.height())};
}

Frame picture_frame(const Art& art, const Game& game) {
    const PictureSize size = picture_size(game);
    // Uses the shown character, so on the choice screen the frame follows the cursor and fits the
    // background drawn there.
    return Frame::fit(size.width, size.height, art.at(shown_character(game)).background_aspect());
}

void Renderer::draw(Canvas& canvas, const Game& game) const {
    const PictureSize size = picture_size(game);
    canvas.resize(size.width, size.height);
    draw(canvas.surface(), game);
}

void Renderer::draw(cairo_surface_t* surface, const Game& game) const {
    cairo_t* cr = cairo_create(surface);
    cairo_identity_matrix(cr);
    const Frame frame = picture_frame(art_, game);
    {
        // The painter keeps the bare context pointer, so its scope closes before cairo_destroy.
        Painter painter(cr, font_, frame.scale);
        painter.clear(palette::clear);
        draw_screen(painter, frame, *this, game);
    }
    cairo_destroy(cr);
    // Finishes pending drawing, so that code reading the surface's memory directly sees the whole
    // picture.
    cairo_surface_flush(surface);
}

void draw_screen(Painter& painter, const Frame& frame, const Renderer& renderer, const Game& game) {
    // The current character's art, even on the choice screen; that case is given the whole Art
    // instead and picks by cursor.
    const CharacterArt& art = renderer.art().at(game.character_index());
    switch (game.screen()) {
        case Screen::Title:
            draw_title(painter, frame, art, game);
            break;
        case Screen::Characters:
            draw_characters(painter, frame, renderer.art(), game);
            break;
        case Screen::Songs:
            draw_songs(painter, frame, art, game);
            break;
        case Screen::Loading:
            // The play picture comes first because the loading overlay is drawn on top of it;
            // Pause works the same way.
            draw_play(painter, frame, art, game, &renderer.layers());
            draw_loading(painter, frame, art, game);
            break;
        case Screen::Play:
            draw_play(painter, frame, art, game, &renderer.layers());
            break;
        case Screen::Pause:
            draw_play(painter, frame, art, game, &renderer.layers());
            draw_pause(painter, frame, art, game);
            break;
        case Screen::Results:
            draw_results(painter, frame, art, game);
            break;
        case Screen::Settings:
            draw_settings(painter, frame, art, game);
            break;
    }
}

}  // namespace velorin::ui
