/*
 * Turns fills, strokes and shaped text into Cairo calls on one context. Text and fills both go
 * through pattern_of, which makes a Cairo pattern of the paint, and paint_alpha, which carries the
 * opacity an image's pattern does not hold. Text is first shaped by HarfBuzz into glyphs on a
 * baseline at zero, then aligned and drawn twice, shadow before ink. Fills, strokes and the clear
 * undo their changes of source, clip and line settings with a save and restore of their own, while
 * save, restore, translate and rotate act on the state the caller sees and have to be paired by
 * the caller.
 */
#include "ui/painter.hpp"

#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velorin::ui {

namespace {

// The shadow lies this fraction of the font size down and to the right.
constexpr float shadow_offset = 0.06f;

// Gives back the one reference a Cairo create function hands out, so the early returns below need
// no cleanup. A context keeps its own reference to a pattern set as its source.
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

void add_stop(cairo_pattern_t* pattern, double offset, Color c) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
}

// A Cairo pattern for the paint, or none when it paints nothing (an image
// paint without an image or with an empty rectangle).
Pattern pattern_of(const Paint& paint) {
    if (const auto* c = std::get_if<Color>(&paint))
        return Pattern(cairo_pattern_create_rgba(c->r, c->g, c->b, c->a));
    if (const auto* g = std::get_if<LinearGradient>(&paint)) {
        Pattern p(cairo_pattern_create_linear(g->from.x, g->from.y, g->to.x, g->to.y));
        add_stop(p.get(), 0.0, g->start);
        add_stop(p.get(), 1.0, g->end);
        return p;
    }
    if (const auto* g = std::get_if<RadialGradient>(&paint)) {
        // Both circles share one centre. Gradients keep Cairo's default pad extend, so the area
        // inside `inner` takes the start colour and the area beyond `outer` the end colour.
        Pattern p(cairo_pattern_create_radial(g->centre.x, g->centre.y, g->inner, g->centre.x,
                                              g->centre.y, g->outer));
        add_stop(p.get(), 0.0, g->start);
        add_stop(p.get(), 1.0, g->end);
        return p;
    }
    const auto& image = std::get<ImagePaint>(paint);
    // The negated comparisons refuse NaN as well as zero and negative sizes, which keeps the
    // divisions by w and h below finite.
    if (!image.image || !*image.image || !(image.w > 0.0f) || !(image.h > 0.0f)) return nullptr;
    Pattern p(cairo_pattern_create_for_surface(image.image->surface()));
    // From window pixels into the picture's pixels: to the rectangle's
    // corner, unturned, then stretched to the picture's size.
    cairo_matrix_t matrix;
    // Each call puts its step in front of the ones already there, so the code reads backwards: a
    // point is translated first and scaled last. A picture 200 wide drawn at x = 50 with w = 100
    // and no turn maps window x 100 to 50, then times 200 / 100 to 100, the picture's middle.
    cairo_matrix_init_scale(&matrix, image.image->width() / image.w,
                            image.image->height() / image.h);
    cairo_matrix_rotate(&matrix, -image.angle);
    cairo_matrix_translate(&matrix, -image.x, -image.y);
    cairo_pattern_set_matrix(p.get(), &matrix);
    // A picture drawn at its own size on whole pixels is copied as it is.
    const bool copied = image.angle == 0.0f && image.w == image.image->width() &&
                        image.h == image.image->height() && image.x == std::round(image.x) &&
                        image.y == std::round(image.y);
    // A stretched or turned picture is filtered, and with pad the filter meets repeated edge
    // pixels at the border; transparent ones there would give the picture a soft rim.
    cairo_pattern_set_filter(p.get(), copied ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(p.get(), copied ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    return p;
}

// Colours and gradients carry their alpha inside the pattern, so they answer 1 here; otherwise it
// would be applied twice.
float paint_alpha(const Paint& paint) {
    const auto* image = std::get_if<ImagePaint>(&paint);
    return image ? std::clamp(image->alpha, 0.0f, 1.0f) : 1.0f;
}

// How opaque a text's paint is at its most opaque: a fading text takes its
// shadow down with it, so no dark ghost of the word stays behind.
float ink_opacity(const Paint& paint) {
    // A gradient from alpha 0.2 to 0.8 counts as 0.8. An image counts by its paint's alpha alone,
    // without a look at its pixels.
    if (const auto* c = std::get_if<Color>(&paint)) return std::clamp(c->a, 0.0f, 1.0f);
    if (const auto* g = std::get_if<LinearGradient>(&paint))
        return std::clamp(std::max(g->start.a, g->end.a), 0.0f, 1.0f);
    if (const auto* g = std::get_if<RadialGradient>(&paint))
        return std::clamp(std::max(g->start.a, g->end.a), 0.0f, 1.0f);
    return paint_alpha(paint);
}

// Glyphs of a shaped line, placed from x = 0 on the baseline y = 0.
struct ShapedLine {
    std::vector<cairo_glyph_t> glyphs;
    // The sum of the advances and the spacing, which is not the extent of the ink.
    double width = 0.0;
};

// Lays out one line without touching a canvas, so measuring and drawing share the same numbers.
// Empty text gives no glyphs and width 0.
ShapedLine shape(const Font& font, float size, float spacing, std::string_view text) {
    ShapedLine line;
    if (text.empty()) return line;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // Fills in script, direction and language from the text; hb_shape needs a direction to be set.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.shaper(), buffer, nullptr, 0);
    unsigned count = 0;
    // Both arrays belong to the buffer, so they are read before it is destroyed.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Turns font units into pixels: at size 20 with 1000 units per em, an advance of 500 becomes
    // 10 pixels.
    const double k = static_cast<double>(size) / font.units_per_em();
    line.glyphs.reserve(count);
    double pen = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, `codepoint` holds the glyph's index in the font, no longer the character.
        // The y offset is negated because HarfBuzz counts upwards and Cairo downwards.
        line.glyphs.push_back(cairo_glyph_t{
            .index = info[i].codepoint,
            .x = pen + pos[i].x_offset * k,
            .y = -pos[i].y_offset * k,
        });
        pen += pos[i].x_advance * k;
        // Three glyphs with spacing 2 add 4, not 6; a trailing gap would push centred and
        // right-aligned text to the left. The count is of glyphs, so a ligature counts once.
        if (i + 1 < count) pen += spacing;  // letter spacing goes between letters
    }
    hb_buffer_destroy(buffer);
    line.width = pen;
    return line;
}

}  // namespace

// Drops the path the context held before and leaves the new one current for the caller to fill,
// clip or stroke. Points pass through the transform as they are added, so a later change of
// transform does not move them.
void trace_path(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const PathCommand& c : path.commands()) {
        switch (c.kind) {
            case PathCommand::Kind::move:
                cairo_move_to(cr, c.to.x, c.to.y);
                break;
            case PathCommand::Kind::line:
                cairo_line_to(cr, c.to.x, c.to.y);
                break;
            case PathCommand::Kind::cubic:
                cairo_curve_to(cr, c.control1.x, c.control1.y, c.control2.x, c.control2.y, c.to.x,
                               c.to.y);
                break;
            case PathCommand::Kind::close:
                cairo_close_path(cr);
                break;
        }
    }
}

// The context stays the caller's: it is kept as a plain pointer, is not destroyed here and has to
// outlive the painter. The font options are copied into it, so the local ones can go at once.
Painter::Painter(cairo_t* canvas, const Font& font, float scale)
    : canvas_(canvas), font_(font), scale_(scale) {
    cairo_font_options_t* options = cairo_font_options_create();
    // Fractional glyph positions, as shaped; light hinting keeps small text crisp.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(canvas_, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(canvas_, font_.cairo_face());
}

void Painter::text(Point pos, float size, Align align, Color colour, std::string_view text) {
    text_spaced(pos, size, 0.0f, align, colour, text);
}

void Painter::text_spaced(Point pos, float size, float spacing, Align align, Color colour,
                          std::string_view text) {
    text_painted(pos, size, spacing, align, Paint{colour}, text);
}

void Painter::text_painted(Point pos, float size, float spacing, Align align, const Paint& paint,
                           std::string_view text) {
    if (text.empty() || !(size > 0.0f)) return;
    ShapedLine line = shape(font_, size, spacing, text);
    double x = pos.x;
    if (align == Align::centre) x -= line.width / 2.0;
    if (align == Align::right) x -= line.width;
    // The middle of the line box (ascender to descender) lies on pos.y.
    const double baseline = pos.y + (font_.ascender() + font_.descender()) * size / 2.0;
    for (cairo_glyph_t& glyph : line.glyphs) {
        glyph.x += x;
        glyph.y += baseline;
    }
    // Face and size are set outside the save below and so outlast this call; setting them each
    // time keeps a text independent of the one before.
    cairo_set_font_face(canvas_, font_.cairo_face());
    cairo_set_font_size(canvas_, size);

    // Size 50 gives 3 pixels; size 10 would give 0.6 and gets 1.
    const double d = std::max(size * shadow_offset, 1.0f);
    cairo_save(canvas_);
    // Moves the shadow without changing the glyphs, which the ink pass uses again after the
    // restore.
    cairo_translate(canvas_, d, d);
    const Color s = shadow_of(paint);
    cairo_set_source_rgba(canvas_, s.r, s.g, s.b, s.a);
    cairo_show_glyphs(canvas_, line.glyphs.data(), static_cast<int>(line.glyphs.size()));
    cairo_restore(canvas_);

    Pattern pattern = pattern_of(paint);
    if (!pattern) return;
    cairo_save(canvas_);
    cairo_set_source(canvas_, pattern.get());
    const float alpha = paint_alpha(paint);
    if (alpha < 1.0f) {
        // cairo_show_glyphs takes no opacity, so the glyphs are drawn at full strength into a
        // group, and the group is then painted once at the paint's alpha.
        cairo_push_group(canvas_);
        cairo_set_source(canvas_, pattern.get());
        cairo_show_glyphs(canvas_, line.glyphs.data(), static_cast<int>(line.glyphs.size()));
        cairo_pop_group_to_source(canvas_);
        cairo_paint_with_alpha(canvas_, alpha);
    } else {
        cairo_show_glyphs(canvas_, line.glyphs.data(), static_cast<int>(line.glyphs.size()));
    }
    cairo_restore(canvas_);
}

Color shadow_of(const Paint& paint) {
    return with_alpha(palette::shadow, ink_opacity(paint));
}

void Painter::gold_text(Point pos, float size, float spacing, Align align, std::string_view text) {
    // Text is centred on pos.y, so the gradient runs half a size to either side: size 40 at y =
    // 100 goes from 80 to 120.
    const LinearGradient gold{
        .from = {pos.x, pos.y - size / 2.0f},
        .to = {pos.x, pos.y + size / 2.0f},
        .start = palette::gold_light,
        .end = palette::gold_dark,
    };
    text_painted(pos, size, spacing, align, Paint{gold}, text);
}

float Painter::text_width(float size, float spacing, std::string_view text) {
    // A Cairo context in error stays in error, so each later call gives 0 as well.
    if (cairo_status(canvas_) != CAIRO_STATUS_SUCCESS) return 0.0f;
    return static_cast<float>(shape(font_, size, spacing, text).width);
}

void Painter::fill(const Path& path, const Paint& paint) {
    if (path.empty()) return;
    // Made before the context is touched, so a paint that draws nothing returns with no save left
    // open.
    Pattern pattern = pattern_of(paint);
    if (!pattern) return;
    cairo_save(canvas_);
    trace_path(canvas_, path);
    cairo_set_source(canvas_, pattern.get());
    const float alpha = paint_alpha(paint);
    if (alpha < 1.0f) {
        // cairo_fill takes no opacity either, so the path becomes a clip and the paint is laid
        // through it; the restore lifts the clip.
        cairo_clip(canvas_);
        cairo_paint_with_alpha(canvas_, alpha);
    } else {
        cairo_fill(canvas_);
    }
    cairo_restore(canvas_);
}

void Painter::stroke(const Path& path, Color c, float width) {
    if (path.empty()) return;
    cairo_save(canvas_);
    trace_path(canvas_, path);
    cairo_set_source_rgba(canvas_, c.r, c.g, c.b, c.a);
    cairo_set_line_width(canvas_, width);
    cairo_set_miter_limit(canvas_, 10.0);
    cairo_set_line_cap(canvas_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(canvas_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(canvas_);
    cairo_restore(canvas_);
}

void Painter::clear(Color c) {
    cairo_save(canvas_);
    cairo_identity_matrix(canvas_);
    cairo_reset_clip(canvas_);
    // Replaces pixels instead of blending, so even a translucent colour leaves nothing of the old
    // picture. The clip is reset above because cairo_paint stays inside it.
    cairo_set_operator(canvas_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(canvas_, c.r, c.g, c.b, c.a);
    cairo_paint(canvas_);
    cairo_restore(canvas_);
}

void Painter::save() {
    cairo_save(canvas_);
}
void Painter::restore() {
    cairo_restore(canvas_);
}
void Painter::translate(float x, float y) {
    cairo_translate(canvas_, x, y);
}
void Painter::rotate(float radians) {
    cairo_rotate(canvas_, radians);
}

Color with_alpha(Color colour, float a) {
    colour.a *= std::clamp(a, 0.0f, 1.0f);
    return colour;
}

}  // namespace velorin::ui
