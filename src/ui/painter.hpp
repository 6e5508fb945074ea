#pragma once
// The drawing facade of every screen: the game's text styles, fills and
// strokes over one Cairo context. Made for one picture and used only while
// it is drawn; drawing errors of the canvas are dropped.
#include <string_view>

#include "character/color.hpp"
#include "character/layout.hpp"
#include "ui/font.hpp"
#include "ui/paint.hpp"
#include "ui/path.hpp"

typedef struct _cairo cairo_t;

namespace velorin::ui {

enum class Align { left, centre, right };

class Painter {
  public:
    // `scale` is the frame's: reference pixels times scale are window pixels.
    Painter(cairo_t* canvas, const Font& font, float scale);

    float scale() const { return scale_; }
    cairo_t* canvas() const { return canvas_; }

    // Text in the game font at weight 700, `size` pixels, with `spacing`
    // extra pixels between letters, aligned horizontally at pos.x and centred
    // vertically on pos.y, over a shadow offset down and right by
    // max(size * 0.06, 1) pixels that fades with the paint (`shadow_of`).
    void text(Point pos, float size, Align align, Color colour, std::string_view text);
    void text_spaced(Point pos, float size, float spacing, Align align, Color colour,
                     std::string_view text);
    void text_painted(Point pos, float size, float spacing, Align align, const Paint& paint,
                      std::string_view text);
    // Light gold at the top of the line to dark gold at its bottom.
    void gold_text(Point pos, float size, float spacing, Align align, std::string_view text);
    // The advance width of the text; 0 for no text or a canvas in error.
    float text_width(float size, float spacing, std::string_view text);

    void fill(const Path& path, const Paint& paint);
    // Butt caps, round joins, miter limit 10.
    void stroke(const Path& path, Color colour, float width);

    // The whole canvas set to the colour, ignoring the transform.
    void clear(Color colour);
    void save();
    void restore();
    void translate(float x, float y);
    void rotate(float radians);

  private:
    cairo_t* canvas_;
    Font font_;
    float scale_;
};

// The shadow under a text of this paint: the shadow colour, faded as far as
// the paint is at its most opaque.
Color shadow_of(const Paint& paint);

// Makes `path` the canvas's current path, as fill and stroke do.
void trace_path(cairo_t* canvas, const Path& path);

}  // namespace velorin::ui
