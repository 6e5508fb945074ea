/*
 * Draws one complete picture of a scene: the window gives the pixel size, the size and the hall's
 * aspect give the frame, and draw_screen chooses the drawing function by the type the view holds.
 * The canvas overload only sizes the canvas and passes its surface to the other one, which takes
 * the frame from the scene and so expects a surface of picture_size. Each drawing makes its own
 * Cairo context and ends it before flushing the surface.
 */
#include "ui/render/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "io/propagate.hpp"
#include "ui/decorations.hpp"
#include "ui/screens/screens.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

namespace {

// Cairo refuses image surfaces wider or higher than this.
constexpr float max_side = 32767.0f;

// Screens that skip the clear. One that leaves pixels unpainted must not be listed, since the
// canvas keeps its surface and the previous picture would show there.
bool covers_window(Screen screen) {
    return screen == Screen::Play || screen == Screen::Pause || screen == Screen::Loading;
}

// Zero, negative sizes and NaN fail the comparison and give 1; 1279.6 gives 1280 and 40000 gives
// 32767.
std::uint32_t whole_pixels(float size) {
    if (!(size >= 1.0f)) return 1;
    return static_cast<std::uint32_t>(std::lround(std::min(size, max_side)));
}

}  // namespace

std::expected<Renderer, FontError> Renderer::load(std::span<const Character> characters) {
    VELORIN_TRY(font, load_font());
    return Renderer(std::move(*font), Art::load(characters));
}

PictureSize picture_size(const Scene& scene) {
    return {whole_pixels(scene.width), whole_pixels(scene.height)};
}

Frame picture_frame(const Art& art, const Scene& scene) {
    const PictureSize size = picture_size(scene);
    const float aspect = art.at(scene.shown_character).background_aspect();
    // Over a run the whole track shows at any window shape; the menus only
    // cover the window with the hall.
    if (!scene.play || !scene.play->character) return Frame::fit(size.width, size.height, aspect);
    // The track's box depends on a scale, so a plain fit supplies one first and the second fit
    // then makes room for the box. A missing session counts as not piano.
    const float scale = Frame::fit(size.width, size.height, aspect).scale;
    return Frame::fit_showing(size.width, size.height, aspect,
                              track_box(scene.play->character->layout, scale, aspect,
                                        scene.play->session && scene.play->session->is_piano()));
}

void Renderer::draw(Canvas& canvas, const Scene& scene) const {
    const PictureSize size = picture_size(scene);
    // Resizing may replace the surface, so the pointer is fetched only afterwards.
    canvas.resize(size.width, size.height);
    draw(canvas.surface(), scene);
}

void Renderer::draw(cairo_surface_t* surface, const Scene& scene) const {
    cairo_t* cr = cairo_create(surface);
    cairo_identity_matrix(cr);
    const Frame frame = picture_frame(art_, scene);
    {
        // The inner block ends the painter before the context it points to is destroyed.
        Painter painter(cr, font_, frame.scale);
        // The play picture starts by copying its opaque base over every
        // pixel, which makes the clear to black a wasted pass.
        if (!covers_window(scene.screen)) painter.clear(palette::clear);
        draw_screen(painter, frame, *this, scene);
    }
    cairo_destroy(cr);
    // Completes pending drawing, so the pixels can be read straight from the surface's memory.
    cairo_surface_flush(surface);
}

void Renderer::draw_overlay(cairo_surface_t* surface, const WindowOverlay& overlay) const {
    if (overlay.notice.empty() && !overlay.recording_seconds) return;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Cairo reports 0 for a surface that is not an image surface, and the casts below need
    // positive numbers.
    if (width <= 0 || height <= 0) return;
    cairo_t* cr = cairo_create(surface);
    const Frame frame = Frame::fit(static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height), default_aspect);
    {
        Painter painter(cr, font_, frame.scale);
        draw_window_overlay(painter, frame, overlay);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

void draw_screen(Painter& painter, const Frame& frame, const Renderer& renderer,
                 const Scene& scene) {
    const CharacterArt& art = renderer.art().at(scene.character);
    // Drawn before the view, so that a pause or another view lies on top of the play picture.
    if (scene.play) draw_play(painter, frame, art, *scene.play, &renderer.layers());
    // The view's type decides, not scene.screen, and at most one branch runs; a type without a
    // branch adds nothing.
    if (const auto* view = std::get_if<TitleView>(&scene.view)) {
        draw_title(painter, frame, art, *view);
    } else if (const auto* view = std::get_if<CharactersView>(&scene.view)) {
        draw_characters(painter, frame, renderer.art(), *view);
    } else if (const auto* view = std::get_if<SongsView>(&scene.view)) {
        draw_songs(painter, frame, art, *view);
    } else if (const auto* view = std::get_if<SettingsView>(&scene.view)) {
        draw_settings(painter, frame, art, *view);
    } else if (const auto* view = std::get_if<KeysView>(&scene.view)) {
        draw_keys(painter, frame, art, *view);
    } else if (const auto* view = std::get_if<ResultsView>(&scene.view)) {
        draw_results(painter, frame, art, *view);
    } else if (const auto* view = std::get_if<LoadingView>(&scene.view)) {
        draw_loading(painter, frame, *view);
    } else if (const auto* view = std::get_if<PauseView>(&scene.view)) {
        draw_pause(painter, frame, *view);
    } else if (const auto* view = std::get_if<CalibrationView>(&scene.view)) {
        draw_calibration(painter, frame, art, *view);
    }
}

}  // namespace velorin::ui
