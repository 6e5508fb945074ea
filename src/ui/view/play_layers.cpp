#include "ui/view/play_layers.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/decorations.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/track_body.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

namespace {

cairo_t* context_at(cairo_surface_t* surface, int x, int y) {
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -x, -y);
    return cr;
}

// A transparent picture of the size with a painter over it, moved so that
// window point (x, y) is its top-left pixel.
class Layer {
  public:
    Layer(int x, int y, int w, int h, const Font& font, float scale)
        : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1))),
          cr_(context_at(image_.surface(), x, y)),
          painter_(cr_, font, scale) {}
    ~Layer() { cairo_destroy(cr_); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Painter& painter() { return painter_; }
    CanvasImage finish() {
        cairo_surface_flush(image_.surface());
        return image_;
    }

  private:
    CanvasImage image_;
    cairo_t* cr_;
    Painter painter_;
};

}  // namespace

void PlayLayers::build(const Key& key) {
    const Frame& frame = key.frame;
    const TrackGeometry track(frame, key.layout);
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    {
        Layer layer(0, 0, width, height, font_, frame.scale);
        draw_background(layer.painter(), frame, *key.art);
        if (key.kind == TrackKind::piano) {
            piano_view::draw_columns(layer.painter(), track);
        } else {
            fill_track_body(layer.painter(), track);
        }
        base_ = {layer.finish(), 0, 0};
    }
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        if (key.kind == TrackKind::piano) {
            glows_[lane] = {};
            continue;
        }
        const auto quarter = lane_quarter(track, lane);
        float x0 = quarter[0].x, x1 = quarter[0].x, y0 = quarter[0].y, y1 = quarter[0].y;
        for (const Point& p : quarter) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // A pixel of margin for the antialiased edges.
        const int left = static_cast<int>(std::floor(x0)) - 1;
        const int top = static_cast<int>(std::floor(y0)) - 1;
        Layer layer(left, top, static_cast<int>(std::ceil(x1)) + 1 - left,
                    static_cast<int>(std::ceil(y1)) + 1 - top, font_, frame.scale);
        layer.painter().fill(polygon(quarter), lane_glow_paint(track, key.theme, 1.0f));
        glows_[lane] = {layer.finish(), left, top};
    }
}

void PlayLayers::draw_base(Painter& painter, const Frame& frame, const CharacterArt& art,
                           const Character& character, TrackKind kind) {
    Key key{frame, &art, character.layout, character.theme, kind};
    if (!key_ || *key_ != key) {
        build(key);
        key_ = std::move(key);
    }
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    // The base covers the whole window with opaque pixels: a plain copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, base_.image.surface(), base_.x, base_.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void PlayLayers::draw_lane_glow(Painter& painter, std::uint32_t lane, float strength) const {
    if (lane >= glows_.size() || !glows_[lane].image) return;
    const Placed& glow = glows_[lane];
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    cairo_set_source_surface(cr, glow.image.surface(), glow.x, glow.y);
    cairo_rectangle(cr, glow.x, glow.y, glow.image.width(), glow.image.height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::clamp(strength, 0.0f, 1.0f));
    cairo_restore(cr);
}

}  // namespace velorin::ui
