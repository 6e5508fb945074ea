#pragma once
// The one entry that draws a complete picture of a frame: it fits the shown
// character's hall to the window, makes the painter and hands the picture to
// the drawing of the current screen with that screen's view.
#include <expected>
#include <span>
#include <string>

#include "character/character.hpp"
#include "game/view/scene.hpp"
#include "ui/art.hpp"
#include "ui/font.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"
#include "ui/render/canvas.hpp"
#include "ui/screens/notice_banner.hpp"
#include "ui/view/play_layers.hpp"

namespace velorin::ui {

class Renderer {
  public:
    Renderer(Font font, Art art) : font_(font), art_(std::move(art)), layers_(std::move(font)) {}

    // The built-in font and the art of every character; fails only when the
    // font cannot be loaded.
    [[nodiscard]] static std::expected<Renderer, FontError> load(
        std::span<const Character> characters);

    // Sizes the canvas to the scene's window size (at least 1 x 1), clears it
    // to black and draws the current screen.
    void draw(Canvas& canvas, const Scene& scene) const;
    // The same into an image surface the caller made at that size (an
    // offscreen target).
    void draw(cairo_surface_t* surface, const Scene& scene) const;
    // The window's own marks (notice, recording) over a picture drawn into
    // the image surface; never part of a screenshot or a clip.
    void draw_overlay(cairo_surface_t* surface, const WindowOverlay& overlay) const;

    const Font& font() const { return font_; }
    const Art& art() const { return art_; }
    // The parts of the play picture kept between frames; a cache that
    // drawing refills, so it may change under a const renderer.
    PlayLayers& layers() const { return layers_; }

  private:
    Font font_;
    Art art_;
    mutable PlayLayers layers_;
};

// The picture size of the scene's window, in whole pixels, at least 1 x 1.
struct PictureSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};
PictureSize picture_size(const Scene& scene);

// The frame of a picture of the scene's window size, fitted to the shown
// character's hall picture.
Frame picture_frame(const Art& art, const Scene& scene);

// Draws the scene's current screen.
void draw_screen(Painter& painter, const Frame& frame, const Renderer& renderer,
                 const Scene& scene);

}  // namespace velorin::ui
