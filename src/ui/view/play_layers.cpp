/*
 * Draws the parts of the play picture that rarely change into surfaces of their own and lays them
 * on the canvas frame by frame. draw_base compares what the pictures depend on with the key of the
 * last build and calls build when they differ; the other draw methods only read what that build
 * left, so draw_base has to come first in a frame. Glows and flashes are stored at full strength
 * in boxes cropped to the window and are weakened as they are laid. A glow, flash or heads-up
 * picture that is empty is skipped when its turn comes.
 */
#include "ui/view/play_layers.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/decorations.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/play_view.hpp"
#include "ui/view/track_body.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {

namespace {

// The shift lets callers draw in window coordinates: with x = 100, window column 100 lands in the
// surface's column 0. The caller owns the returned context and must destroy it.
cairo_t* context_at(cairo_surface_t* surface, int x, int y) {
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -x, -y);
    return cr;
}

// A transparent picture of the size with a painter over it, moved so that
// window point (x, y) is its top-left pixel.
class Layer {
  public:
    // Sizes are raised to at least 1 so that a window rounded to zero still gives a surface with a
    // pixel in it.
    Layer(int x, int y, int w, int h, const Font& font, float scale)
        : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1))),
          cr_(context_at(image_.surface(), x, y)),
          painter_(cr_, font, scale) {}
    ~Layer() { cairo_destroy(cr_); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Painter& painter() { return painter_; }
    // The picture; none when Cairo could not make it (it would put every
    // frame it is laid on in error).
    CanvasImage finish() {
        // The status is read after the drawing, so an error the surface picked up on the way
        // counts too. The flush completes pending drawing before the picture is used as a source.
        if (cairo_surface_status(image_.surface()) != CAIRO_STATUS_SUCCESS) return {};
        cairo_surface_flush(image_.surface());
        return image_;
    }

  private:
    // The order of these three matters: members are initialised as declared, the context needs the
    // surface and the painter needs the context.
    CanvasImage image_;
    cairo_t* cr_;
    Painter painter_;
};

// Whole pixels of the window around a box, with a pixel of margin for
// antialiased edges; none when nothing of it lies inside the window (a layout
// may place the track far beyond it).
struct PixelBox {
    // Left and top are window pixels and serve later as the place where the picture is laid.
    int left, top, width, height;
};

// Clamping is done in floats before the casts, because converting a float outside int's range is
// undefined. Example: x from 10.4 to 20.2 gives left 9, right 22 and so a width of 13, if the
// window is wide enough.
std::optional<PixelBox> window_box(float x0, float y0, float x1, float y1, int width, int height) {
    const float left = std::max(std::floor(x0) - 1.0f, 0.0f);
    const float top = std::max(std::floor(y0) - 1.0f, 0.0f);
    const float right = std::min(std::ceil(x1) + 1.0f, static_cast<float>(width));
    const float bottom = std::min(std::ceil(y1) + 1.0f, static_cast<float>(height));
    if (!(right > left && bottom > top)) return std::nullopt;  // also for NaN
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

}  // namespace

// Replaces all the pictures from `key` alone. Entries that do not apply are emptied, not left as
// they were, or a picture from an earlier build would still be laid.
void PlayLayers::build(const Key& key) {
    const Frame& frame = key.frame;
    const TrackGeometry track(frame, key.layout);
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    {
        Layer layer(0, 0, width, height, font_, frame.scale);
        draw_background(layer.painter(), frame, *key.art);
        // The background and the track body share one picture, so a frame needs a single copy for
        // both.
        if (key.kind == TrackKind::piano) {
            piano_view::draw_columns(layer.painter(), track, key.keys);
        } else {
            fill_track_body(layer.painter(), track);
        }
        base_ = {layer.finish(), 0, 0};
    }
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        // Piano runs have no lanes; an empty picture makes draw_lane_glow return without drawing.
        if (key.kind == TrackKind::piano) {
            glows_[lane] = {};
            continue;
        }
        const auto quarter = lane_quarter(track, lane);
        // Finds the box around the lane's slanted quarter, so the picture holds little more than
        // the lane itself.
        float x0 = quarter[0].x, x1 = quarter[0].x, y0 = quarter[0].y, y1 = quarter[0].y;
        for (const Point& p : quarter) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const auto box = window_box(x0, y0, x1, y1, width, height);
        if (!box) {
            glows_[lane] = {};
            continue;
        }
        Layer layer(box->left, box->top, box->width, box->height, font_, frame.scale);
        // Painted at strength 1, because draw_lane_glow scales the whole picture by the strength
        // of the moment.
        layer.painter().fill(polygon(quarter), lane_glow_paint(track, key.theme, 1.0f));
        glows_[lane] = {layer.finish(), box->left, box->top};
    }
    // The same radius as flash_paint's outer edge, so the box loses none of the flash except what
    // lies outside the window.
    const float radius = flash_radius * track.lane_width();
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        if (key.kind == TrackKind::piano) {
            flashes_[lane] = {};
            continue;
        }
        // Outside its radius the flash's paint is transparent.
        const Point centre = track.lane_hit_point(lane);
        const auto box = window_box(centre.x - radius, centre.y - radius, centre.x + radius,
                                    centre.y + radius, width, height);
        if (!box) {
            flashes_[lane] = {};
            continue;
        }
        Layer layer(box->left, box->top, box->width, box->height, font_, frame.scale);
        // The whole box is filled, not the flash's ellipse: the ellipse changes size as the flash
        // fades, so draw_flash clips to it when laying the picture.
        layer.painter().fill(
            Path().rect(static_cast<float>(box->left), static_cast<float>(box->top),
                        static_cast<float>(box->width), static_cast<float>(box->height)),
            flash_paint(track, lane, 1.0f));
        flashes_[lane] = {layer.finish(), box->left, box->top};
    }
    {
        // Built from the key's fields only, with id and folder left empty. If the heads-up frame
        // comes to depend on another field of the character, that field has to join Key as well,
        // or a change in it would not cause a rebuild.
        const Character character{
            .id = {}, .name = key.name, .folder = {}, .layout = key.layout, .theme = key.theme};
        // As wide as the window but only as high as the heads-up frame; anything drawn lower is
        // cut off.
        Layer layer(0, 0, width, static_cast<int>(std::ceil(hud_frame_height * frame.scale)), font_,
                    frame.scale);
        ui::draw_hud_frame(layer.painter(), frame, *key.art, character);
        hud_ = {layer.finish(), 0, 0};
    }
}

void PlayLayers::draw_base(Painter& painter, const Frame& frame, const CharacterArt& art,
                           const Character& character, TrackKind kind, std::uint32_t keys) {
    // The art is compared by address, so changed art is noticed only when it comes as another
    // object. Layout, theme and name are compared by value.
    Key key{frame, &art, character.layout, character.theme, character.name, kind, keys};
    if (!key_ || *key_ != key) {
        build(key);
        // Stored once build has finished, since build reads from this key.
        key_ = std::move(key);
    }
    // Saving and restoring keeps the copying operator from reaching later drawing, which has to
    // blend over the base.
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    // The base covers the whole window with opaque pixels: a plain copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, base_.image.surface(), base_.x, base_.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

namespace {

// Lays the placed picture over the canvas inside the current clip.
void lay(cairo_t* cr, const CanvasImage& image, int x, int y, float strength) {
    // cairo_paint covers the whole clip, so callers narrow the clip first to keep the work to the
    // picture's area. Strength 1 and above takes the plain paint; a negative strength counts as 0.
    cairo_set_source_surface(cr, image.surface(), x, y);
    if (strength >= 1.0f) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, std::max(strength, 0.0f));
    }
}

}  // namespace

void PlayLayers::draw_flash(Painter& painter, std::uint32_t lane, const Path& shape,
                            float strength) const {
    // A lane out of range or without a picture draws nothing.
    if (lane >= flashes_.size() || !flashes_[lane].image) return;
    const Placed& flash = flashes_[lane];
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    // The path is left on the context for cairo_clip, which takes it as the clip and clears it.
    // The gradient stays where it was built; only the ellipse around it grows.
    trace_path(cr, shape);
    cairo_clip(cr);
    lay(cr, flash.image, flash.x, flash.y, strength);
    cairo_restore(cr);
}

void PlayLayers::draw_hud_frame(Painter& painter) const {
    if (!hud_.image) return;
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    // Clips to the picture's own rectangle, so painting does not visit the rest of the window.
    cairo_rectangle(cr, hud_.x, hud_.y, hud_.image.width(), hud_.image.height());
    cairo_clip(cr);
    lay(cr, hud_.image, hud_.x, hud_.y, 1.0f);
    cairo_restore(cr);
}

void PlayLayers::draw_lane_glow(Painter& painter, std::uint32_t lane, float strength) const {
    if (lane >= glows_.size() || !glows_[lane].image) return;
    const Placed& glow = glows_[lane];
    cairo_t* cr = painter.canvas();
    cairo_save(cr);
    cairo_rectangle(cr, glow.x, glow.y, glow.image.width(), glow.image.height());
    cairo_clip(cr);
    // The strength acts as one alpha on the full-strength picture, which comes to the same look as
    // lane_glow_paint at that strength.
    lay(cr, glow.image, glow.x, glow.y, std::min(strength, 1.0f));
    cairo_restore(cr);
}

}  // namespace velorin::ui
