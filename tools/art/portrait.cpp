// The portrait: the pianist's head and shoulders against a glow of the
// character's colours, composed for the diamond frame the game cuts it to
// (the face sits in the middle, the corners carry only background).
#include <cmath>

#include "scene.hpp"

namespace art {
namespace {

// Paints the whole square first, so the later layers have an opaque ground. The outer circle's
// radius of 0.75n exceeds the 0.707n from centre to corner (384 against 362 pixels at n = 512), so
// the gradient still changes right up to the corners.
void background(cairo_t* cr, const Scene& s, double n) {
    const Rgb fill = hex(s.theme.note_fill);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(n * 0.5, n * 0.42, n * 0.05, n * 0.5, n * 0.5, n * 0.75);
    stop(p, 0.0, mix(fill, s.light, 0.4));
    stop(p, 0.45, mix(fill, s.curtain_dark, 0.55));
    stop(p, 1.0, mix(s.curtain_dark, hex(0x000000), 0.5));
    cairo_rectangle(cr, 0, 0, n, n);
    fill_with(cr, p);
    // The seed depends on the scene alone, so a scene gets the same spots on every run. Each spot
    // takes x, y, radius and opacity from the sequence in that order; an added, dropped or moved
    // call changes the spots after it.
    Random rnd(s.seed * 13 + 1);
    for (int i = 0; i < 26; ++i) {
        const double x = rnd.range(0, n);
        const double y = rnd.range(0, n * 0.8);
        const double r = rnd.range(n * 0.015, n * 0.06);
        // The remainder is zero for i = 0, 3, ... 24, so 9 of the 26 spots take the note fill and
        // the other 17 the spark colour.
        const Rgb c = i % 3 ? hex(s.theme.spark) : fill;
        set(cr, c, rnd.range(0.08, 0.3));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// Long hair falling behind the shoulders (drawn before them).
void back_hair(cairo_t* cr, const Scene& s, double n) {
    const Pianist& p = s.pianist;
    if (!p.long_hair) return;
    // The centre and radii of the face, repeated with the same values in side_locks and head.
    // Change them in all three together, or the hair no longer fits the face.
    const double cx = n * 0.5;
    const double cy = n * 0.45;
    const double rx = n * 0.165;
    const double ry = n * 0.205;
    cairo_move_to(cr, cx - rx * 1.05, cy - ry * 0.6);
    // The hair widens downwards to 1.55rx. Its lower edge lies at 0.45n + 2.7 * 0.205n = 1.0035n,
    // just past the bottom of the picture, so no cut end shows.
    cairo_curve_to(cr, cx - rx * 1.5, cy + ry * 0.3, cx - rx * 1.25, cy + ry * 1.1, cx - rx * 1.55,
                   cy + ry * 2.7);
    cairo_line_to(cr, cx + rx * 1.55, cy + ry * 2.7);
    cairo_curve_to(cr, cx + rx * 1.25, cy + ry * 1.1, cx + rx * 1.5, cy + ry * 0.3, cx + rx * 1.05,
                   cy - ry * 0.6);
    cairo_close_path(cr);
    // The gradient spans 1.6rx to each side, a little more than the hair itself. The darker end
    // stops make the mass look round and set it behind the neck.
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - rx * 1.6, 0, cx + rx * 1.6, 0);
    stop(g, 0.0, mix(p.hair, hex(0x000000), 0.55));
    stop(g, 0.35, mix(p.hair, hex(0x000000), 0.25));
    stop(g, 0.65, mix(p.hair, hex(0x000000), 0.15));
    stop(g, 1.0, mix(p.hair, hex(0x000000), 0.5));
    fill_with(cr, g);
}

// Locks of long hair falling in front of the shoulders, framing the face.
void side_locks(cairo_t* cr, const Scene& s, double n) {
    const Pianist& p = s.pianist;
    if (!p.long_hair) return;
    const double cx = n * 0.5;
    const double cy = n * 0.45;
    const double rx = n * 0.165;
    const double ry = n * 0.205;
    // The sign of side mirrors every x offset about cx, so one set of numbers draws the left lock
    // and then the right.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * rx * 0.75, cy - ry * 0.5);
        // The outline runs down the inner edge to a tip at cy + 2ry = 0.86n, then back up the
        // outer edge in two curves.
        cairo_curve_to(cr, cx + side * rx * 1.05, cy + ry * 0.2, cx + side * rx * 0.95,
                       cy + ry * 1.0, cx + side * rx * 1.25, cy + ry * 2.0);
        cairo_curve_to(cr, cx + side * rx * 1.45, cy + ry * 1.7, cx + side * rx * 1.35,
                       cy + ry * 1.2, cx + side * rx * 1.3, cy + ry * 0.6);
        cairo_curve_to(cr, cx + side * rx * 1.3, cy + ry * 0.0, cx + side * rx * 1.2, cy - ry * 0.5,
                       cx + side * rx * 0.9, cy - ry * 0.8);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry * 2);
        stop(g, 0.0, mix(p.hair, s.light, 0.3));
        stop(g, 1.0, mix(p.hair, hex(0x000000), 0.3));
        fill_with(cr, g);
        cairo_set_line_width(cr, n * 0.004);
        set(cr, mix(p.hair, hex(0x000000), 0.35), 0.6);
        // A thin strand down the middle of the lock. fill_with has already emptied the path, so
        // this stroke does not outline the lock as well.
        cairo_move_to(cr, cx + side * rx * 1.0, cy - ry * 0.3);
        cairo_curve_to(cr, cx + side * rx * 1.15, cy + ry * 0.5, cx + side * rx * 1.1,
                       cy + ry * 1.2, cx + side * rx * 1.3, cy + ry * 1.8);
        cairo_stroke(cr);
    }
}

void shoulders(cairo_t* cr, const Scene& s, double n) {
    const Pianist& p = s.pianist;
    // The same mix as in head, so that the neck and the face shade alike.
    const Rgb skin_shadow = mix(p.skin, hex(0x3a1c20), 0.4);
    // neck
    cairo_rectangle(cr, n * 0.425, n * 0.6, n * 0.15, n * 0.16);
    // The gradient runs straight across the neck: dark at both edges and lighter in the middle,
    // which makes it look like a cylinder.
    cairo_pattern_t* g = cairo_pattern_create_linear(n * 0.425, 0, n * 0.575, 0);
    stop(g, 0.0, skin_shadow);
    stop(g, 0.5, mix(p.skin, skin_shadow, 0.3));
    stop(g, 1.0, skin_shadow);
    fill_with(cr, g);
    set(cr, hex(0x2a1010), 0.35);
    // The shadow under the chin spans 0.61n to 0.67n. The face, drawn later, reaches down to 0.45n
    // + 0.205n = 0.655n, so only its lower rim stays in view.
    ellipse(cr, n * 0.5, n * 0.64, n * 0.07, n * 0.03);
    cairo_fill(cr);

    // shoulders: a coat, or the gown's bare shoulders
    auto body = [&] {
        cairo_move_to(cr, n * 0.1, n);
        cairo_curve_to(cr, n * 0.12, n * 0.84, n * 0.24, n * 0.76, n * 0.41, n * 0.72);
        cairo_line_to(cr, n * 0.59, n * 0.72);
        cairo_curve_to(cr, n * 0.76, n * 0.76, n * 0.88, n * 0.84, n * 0.9, n);
        cairo_close_path(cr);
    };
    // body only lays down the path, which waits on the context until fill_with paints it below.
    // Anything drawn in between would use up or join that path.
    body();
    // fill_with released the neck's pattern, so g can be reused. The shoulders start at 0.72n,
    // above the gradient, and that strip takes the first stop's colour because Cairo extends
    // gradients past their ends.
    g = cairo_pattern_create_linear(0, n * 0.74, 0, n);
    // With a gown the body is painted as skin, and the dress is then laid over its lower part.
    // Otherwise the same outline is the coat.
    if (p.gown) {
        stop(g, 0.0, mix(p.skin, skin_shadow, 0.5));
        stop(g, 0.3, p.skin);
        stop(g, 1.0, skin_shadow);
    } else {
        stop(g, 0.0, p.outfit_light);
        stop(g, 0.4, p.outfit);
        stop(g, 1.0, mix(p.outfit, hex(0x000000), 0.5));
    }
    fill_with(cr, g);
    if (p.gown) {
        // neckline of the gown and a thin silver necklace
        cairo_move_to(cr, n * 0.1, n);
        cairo_curve_to(cr, n * 0.12, n * 0.86, n * 0.2, n * 0.8, n * 0.3, n * 0.84);
        // The middle of the neckline. Its ends are at 0.84n and its control points at 0.95n, so it
        // dips to 0.25 * 0.84n + 0.75 * 0.95n, about 0.92n.
        cairo_curve_to(cr, n * 0.4, n * 0.95, n * 0.6, n * 0.95, n * 0.7, n * 0.84);
        cairo_curve_to(cr, n * 0.8, n * 0.8, n * 0.88, n * 0.86, n * 0.9, n);
        cairo_close_path(cr);
        g = cairo_pattern_create_linear(0, n * 0.86, 0, n);
        stop(g, 0.0, p.outfit_light);
        stop(g, 1.0, p.outfit);
        fill_with(cr, g);
        cairo_set_line_width(cr, n * 0.006);
        set(cr, s.trim, 0.9);
        cairo_move_to(cr, n * 0.43, n * 0.76);
        cairo_curve_to(cr, n * 0.45, n * 0.84, n * 0.55, n * 0.84, n * 0.57, n * 0.76);
        cairo_stroke(cr);
        // The pendant. The necklace curve bottoms out at 0.82n, so a glow centred at 0.835n hangs
        // just below it.
        glow(cr, n * 0.5, n * 0.835, n * 0.03, hex(s.theme.note_glow), 0.9);
    } else {
        // shirt, lapels and bow tie
        cairo_move_to(cr, n * 0.41, n * 0.72);
        // The shirt is a triangle with its point on the bottom edge. Lapels, collar and bow tie
        // follow in that order, each overlapping what lies beneath it.
        cairo_line_to(cr, n * 0.59, n * 0.72);
        cairo_line_to(cr, n * 0.5, n);
        cairo_close_path(cr);
        set(cr, p.shirt);
        cairo_fill(cr);
        // Offsets are taken from the middle, so side mirrors them: 0.5 + side * 0.16 gives the
        // outer lapel corners at 0.34n and 0.66n.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, n * (0.5 + side * 0.08), n * 0.74);
            cairo_line_to(cr, n * (0.5 + side * 0.16), n * 0.8);
            cairo_line_to(cr, n * (0.5 + side * 0.1), n * 0.86);
            cairo_line_to(cr, n * (0.5 + side * 0.015), n);
            cairo_line_to(cr, n * (0.5 + side * 0.06), n);
            cairo_close_path(cr);
            set(cr, mix(p.outfit, hex(0x000000), 0.35));
            cairo_fill(cr);
        }
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, n * (0.5 + side * 0.075), n * 0.69);
            cairo_line_to(cr, n * (0.5 + side * 0.085), n * 0.76);
            cairo_line_to(cr, n * (0.5 + side * 0.01), n * 0.78);
            cairo_close_path(cr);
            set(cr, mix(p.shirt, hex(0x8080a0), 0.15));
            cairo_fill(cr);
        }
        set(cr, hex(0x0a0a0e));
        cairo_move_to(cr, n * 0.5, n * 0.78);
        cairo_line_to(cr, n * 0.44, n * 0.755);
        cairo_line_to(cr, n * 0.44, n * 0.805);
        cairo_close_path(cr);
        // A second subpath: both wings of the tie meet at (0.5n, 0.78n) and are painted by the one
        // fill below. The small ellipse then covers the joint as a knot.
        cairo_move_to(cr, n * 0.5, n * 0.78);
        cairo_line_to(cr, n * 0.56, n * 0.755);
        cairo_line_to(cr, n * 0.56, n * 0.805);
        cairo_close_path(cr);
        cairo_fill(cr);
        ellipse(cr, n * 0.5, n * 0.78, n * 0.015, n * 0.015);
        cairo_fill(cr);
        // a rose in the buttonhole, in the character's colour
        glow(cr, n * 0.3, n * 0.86, n * 0.03, hex(s.theme.note_fill), 1.0);
    }
}

// Paints from back to front. The bun and ears go under the face, which hides their inner parts,
// and the front hair comes after the features so that it overlaps the forehead and the foot of the
// bun.
void head(cairo_t* cr, const Scene& s, double n) {
    const Pianist& p = s.pianist;
    const Rgb skin_shadow = mix(p.skin, hex(0x3a1c20), 0.4);
    const double cx = n * 0.5;
    const double cy = n * 0.45;
    const double rx = n * 0.165;
    const double ry = n * 0.205;

    const Rgb hair_dark = mix(p.hair, hex(0x000000), 0.45);
    const Rgb hair_lit = mix(p.hair, s.light, 0.35);
    if (p.bun) {
        cairo_arc(cr, cx + rx * 0.2, cy - ry * 1.05, rx * 0.55, 0, 2 * M_PI);
        // The inner circle sits up and to the left of the bun's centre, which puts the highlight
        // there and the dark colour at the rim.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx + rx * 0.1, cy - ry * 1.2, 0,
                                                         cx + rx * 0.2, cy - ry * 1.05, rx * 0.55);
        stop(g, 0.0, hair_lit);
        stop(g, 1.0, hair_dark);
        fill_with(cr, g);
    }

    // ears
    set(cr, skin_shadow);
    ellipse(cr, cx - rx * 0.98, cy + ry * 0.08, rx * 0.16, ry * 0.17);
    // ellipse opens its own subpath, so one fill paints both ears with no line joining them.
    ellipse(cr, cx + rx * 0.98, cy + ry * 0.08, rx * 0.16, ry * 0.17);
    cairo_fill(cr);

    // face: an egg shape, narrower at the chin
    cairo_move_to(cr, cx, cy - ry);
    // Four curves run clockwise from the crown by way of the right side, chin and left side. The
    // handles are 0.6rx long at the crown but 0.45rx at the chin, which makes the lower half
    // narrower.
    cairo_curve_to(cr, cx + rx * 0.6, cy - ry, cx + rx, cy - ry * 0.55, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ry * 0.55, cx + rx * 0.45, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * 0.45, cy + ry, cx - rx, cy + ry * 0.55, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ry * 0.55, cx - rx * 0.6, cy - ry, cx, cy - ry);
    cairo_close_path(cr);
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx + rx * 0.25, cy - ry * 0.2, rx * 0.1, cx, cy, ry * 1.1);
    stop(g, 0.0, mix(p.skin, hex(0xffffff), 0.15));
    stop(g, 0.7, p.skin);
    stop(g, 1.0, skin_shadow);
    fill_with(cr, g);

    // cheeks
    const Rgb blush = hex(0xff7f8a);
    glow_ellipse(cr, cx - rx * 0.55, cy + ry * 0.35, rx * 0.25, ry * 0.12, blush, 0.35);
    glow_ellipse(cr, cx + rx * 0.55, cy + ry * 0.35, rx * 0.25, ry * 0.12, blush, 0.35);

    // eyes: white, iris in the character's colour, pupil, glints, lid line
    const Rgb iris = mix(hex(s.theme.note_fill), hex(0x1a1030), 0.35);
    // side places each eye and mirrors its brow. The eye opening, glint and lid use plain offsets
    // and so are the same in both eyes, not mirrored.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * rx * 0.42;
        const double ey = cy + ry * 0.08;
        cairo_move_to(cr, ex - rx * 0.26, ey);
        cairo_curve_to(cr, ex - rx * 0.12, ey - ry * 0.16, ex + rx * 0.12, ey - ry * 0.16,
                       ex + rx * 0.26, ey);
        cairo_curve_to(cr, ex + rx * 0.12, ey + ry * 0.1, ex - rx * 0.12, ey + ry * 0.1,
                       ex - rx * 0.26, ey);
        cairo_close_path(cr);
        set(cr, hex(0xfbf8f4));
        // Keeps the eye's outline after filling it, because cairo_clip needs that path next.
        cairo_fill_preserve(cr);
        cairo_save(cr);
        // The iris is taller than the eye. At n = 512 it reaches about 13.9 pixels above ey and
        // 9.7 below, while the opening reaches 12.6 and 7.9, so without the clip it would spill
        // over the lids.
        cairo_clip(cr);
        g = cairo_pattern_create_radial(ex, ey - ry * 0.02, 0, ex, ey - ry * 0.02, rx * 0.14);
        stop(g, 0.0, mix(iris, hex(0xffffff), 0.35));
        stop(g, 1.0, iris);
        cairo_arc(cr, ex, ey - ry * 0.02, rx * 0.14, 0, 2 * M_PI);
        fill_with(cr, g);
        set(cr, hex(0x08060c));
        cairo_arc(cr, ex, ey - ry * 0.02, rx * 0.065, 0, 2 * M_PI);
        cairo_fill(cr);
        // Drops the clip. The glint and the lid line come after this so that they are not cut off
        // at the eye's outline.
        cairo_restore(cr);
        set(cr, hex(0xffffff), 0.95);
        // The glint is offset to the right in both eyes, as if one light were reflected in them.
        cairo_arc(cr, ex + rx * 0.05, ey - ry * 0.06, rx * 0.035, 0, 2 * M_PI);
        cairo_fill(cr);
        // upper lid and lashes
        cairo_set_line_width(cr, n * 0.009);
        // The round cap is not undone, so it also applies to the later strokes on this context:
        // brows, nose, hair strands and those in side_locks.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        set(cr, hex(0x1a0c10));
        cairo_move_to(cr, ex - rx * 0.28, ey + ry * 0.01);
        cairo_curve_to(cr, ex - rx * 0.12, ey - ry * 0.17, ex + rx * 0.12, ey - ry * 0.17,
                       ex + rx * 0.29, ey - ry * 0.02);
        cairo_stroke(cr);
        // brow
        cairo_set_line_width(cr, n * 0.012);
        set(cr, hair_dark);
        // The brow starts on the nose side and runs outwards; multiplying by side keeps that true
        // for both eyes.
        cairo_move_to(cr, ex - side * rx * 0.22, ey - ry * 0.25);
        cairo_curve_to(cr, ex - side * rx * 0.05, ey - ry * 0.32, ex + side * rx * 0.15,
                       ey - ry * 0.31, ex + side * rx * 0.3, ey - ry * 0.24);
        cairo_stroke(cr);
    }
    // nose and mouth
    cairo_set_line_width(cr, n * 0.007);
    set(cr, skin_shadow, 0.9);
    cairo_move_to(cr, cx + rx * 0.04, cy + ry * 0.3);
    cairo_curve_to(cr, cx + rx * 0.1, cy + ry * 0.4, cx + rx * 0.06, cy + ry * 0.45, cx - rx * 0.04,
                   cy + ry * 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - rx * 0.24, cy + ry * 0.6);
    // Both lip curves share their corners at 0.6ry. Their middles fall at 0.675ry and 0.72ry,
    // which leaves a mouth 0.045ry thick, under 5 pixels at n = 512.
    cairo_curve_to(cr, cx - rx * 0.08, cy + ry * 0.7, cx + rx * 0.08, cy + ry * 0.7, cx + rx * 0.24,
                   cy + ry * 0.6);
    cairo_curve_to(cr, cx + rx * 0.1, cy + ry * 0.76, cx - rx * 0.1, cy + ry * 0.76, cx - rx * 0.24,
                   cy + ry * 0.6);
    cairo_close_path(cr);
    set(cr, mix(hex(0xc8505a), p.skin, 0.3));
    cairo_fill(cr);

    if (p.bun) {
        // small gold drops at the ears
        for (int side = -1; side <= 1; side += 2) {
            glow(cr, cx + side * rx * 1.0, cy + ry * 0.38, rx * 0.12, s.trim, 0.6);
            set(cr, s.trim);
            // Both radii are fractions of rx, so the drop keeps its upright shape whatever the
            // proportions of the face.
            ellipse(cr, cx + side * rx * 1.0, cy + ry * 0.36, rx * 0.045, rx * 0.07);
            cairo_fill(cr);
        }
    }

    // front hair: a cap over the brow with a swept fringe
    cairo_move_to(cr, cx - rx * 1.08, cy + ry * 0.1);
    // Two curves go over the crown from the left temple to the right, outside the face. The three
    // after them come back along the fringe, lowest at the left, and end at the start point.
    cairo_curve_to(cr, cx - rx * 1.2, cy - ry * 0.9, cx - rx * 0.4, cy - ry * 1.28, cx + rx * 0.2,
                   cy - ry * 1.2);
    cairo_curve_to(cr, cx + rx * 0.9, cy - ry * 1.12, cx + rx * 1.2, cy - ry * 0.6, cx + rx * 1.08,
                   cy + ry * 0.1);
    cairo_curve_to(cr, cx + rx * 0.95, cy - ry * 0.3, cx + rx * 0.8, cy - ry * 0.5, cx + rx * 0.5,
                   cy - ry * 0.55);
    cairo_curve_to(cr, cx + rx * 0.1, cy - ry * 0.5, cx - rx * 0.3, cy - ry * 0.4, cx - rx * 0.55,
                   cy - ry * 0.2);
    cairo_curve_to(cr, cx - rx * 0.55, cy - ry * 0.45, cx - rx * 0.8, cy - ry * 0.3, cx - rx * 1.08,
                   cy + ry * 0.1);
    cairo_close_path(cr);
    // A diagonal gradient, lit at the upper left and dark towards the right temple.
    g = cairo_pattern_create_linear(cx - rx, cy - ry * 1.2, cx + rx * 0.6, cy);
    stop(g, 0.0, hair_lit);
    stop(g, 0.5, p.hair);
    stop(g, 1.0, hair_dark);
    fill_with(cr, g);
    // a highlight sweep on the hair
    cairo_set_line_width(cr, n * 0.012);
    set(cr, mix(p.hair, hex(0xffffff), 0.6), 0.45);
    cairo_move_to(cr, cx - rx * 0.7, cy - ry * 0.75);
    cairo_curve_to(cr, cx - rx * 0.3, cy - ry * 1.05, cx + rx * 0.2, cy - ry * 1.05, cx + rx * 0.55,
                   cy - ry * 0.9);
    cairo_stroke(cr);
    // a few strands giving the hair its direction
    cairo_set_line_width(cr, n * 0.004);
    set(cr, hair_dark, 0.5);
    for (int i = 0; i < 4; ++i) {
        // Each strand starts 0.22rx further right and a little higher than the one before: from
        // -0.9rx for i = 0 to -0.24rx for i = 3.
        const double o = i * 0.22;
        cairo_move_to(cr, cx - rx * (0.9 - o), cy - ry * (0.55 + 0.1 * i));
        cairo_curve_to(cr, cx - rx * (0.5 - o), cy - ry * (1.0 - 0.02 * i), cx + rx * (0.2 + o),
                       cy - ry * 1.0, cx + rx * (0.6 + o * 0.4), cy - ry * 0.6);
        cairo_stroke(cr);
    }
}

}  // namespace

// Every measure is a fraction of n, so the picture scales with size. The order of the calls is the
// stacking order: the back hair must come before the shoulders that cover it, and the side locks
// after the head and clothes they fall across.
void draw_portrait(cairo_t* cr, const Scene& scene, int size) {
    const double n = size;
    background(cr, scene, n);
    back_hair(cr, scene, n);
    shoulders(cr, scene, n);
    head(cr, scene, n);
    side_locks(cr, scene, n);
    // the stage light from above, warming the top of the picture
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, n);
    stop(p, 0.0, scene.light, 0.12);
    // Fully transparent from the middle down, so the tint touches the upper half alone although
    // the rectangle covers the whole picture.
    stop(p, 0.5, scene.light, 0.0);
    cairo_rectangle(cr, 0, 0, n, n);
    fill_with(cr, p);
}

}  // namespace art
