/*
 * Paints the bench, the piano and its player as layers of flat and gradient cairo shapes.
 * draw_piano_and_pianist moves the origin to the floor under the keyboard end and scales the
 * context, so that the helpers can work in metres with y pointing up. It then calls bench, piano
 * and pianist in that order. Later shapes cover earlier ones, so the order of the drawing steps is
 * part of the picture. Colours come from the Scene or are fixed here, and the helpers keep nothing
 * between calls.
 */
#include "figure.hpp"

#include <cmath>

namespace art {
namespace {

const Rgb lacquer_dark = hex(0x060609);
const Rgb lacquer_mid = hex(0x22222c);
const Rgb lacquer_shine = hex(0x8a8a9c);

// Widths are in metres like the coordinates, since cairo applies the current scale when it
// strokes. The round caps add half the width beyond each end point.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c,
          double a = 1.0) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    set(cr, c, a);
    cairo_stroke(cr);
}

// Both segments belong to one path, so the round join shapes the elbow or knee at (x1, y1).
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2,
          double width, Rgb c) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    set(cr, c);
    cairo_stroke(cr);
}

// Lacquer: dark with a band of reflected stage light.
cairo_pattern_t* lacquer(double y0, double y1, const Rgb& light) {
    // The gradient runs from y0, the lower edge in this upward y axis, to y1. For the case, 0.62
    // to 0.95, the bright stop at 0.72 falls at 0.62 + 0.33 * 0.72, about 0.86. The caller
    // receives the new pattern's reference.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    stop(p, 0.0, lacquer_dark);
    stop(p, 0.5, lacquer_mid);
    stop(p, 0.72, mix(lacquer_shine, light, 0.35));
    stop(p, 0.8, lacquer_mid);
    stop(p, 1.0, lacquer_dark);
    return p;
}

void piano(cairo_t* cr, const Scene& s) {
    // floor shadow
    set(cr, hex(0x000000), 0.55);
    ellipse(cr, 0.9, 0.0, 1.9, 0.07);
    cairo_fill(cr);

    // far leg, in shadow
    auto leg = [&](double lx, Rgb c) {
        // The leg's top at 0.64 reaches 0.02 above the case's underside at 0.62, and the case
        // painted later hides the overlap, so no gap shows.
        cairo_move_to(cr, lx - 0.075, 0.64);
        cairo_line_to(cr, lx + 0.075, 0.64);
        cairo_line_to(cr, lx + 0.045, 0.06);
        cairo_line_to(cr, lx - 0.045, 0.06);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(lx - 0.07, 0, lx + 0.07, 0);
        stop(p, 0.0, lacquer_dark);
        stop(p, 0.6, c);
        stop(p, 1.0, lacquer_dark);
        fill_with(cr, p);
        set(cr, s.trim);
        ellipse(cr, lx, 0.04, 0.05, 0.035);
        cairo_fill(cr);
    };
    leg(1.25, lacquer_mid);

    // pedal lyre
    line(cr, 0.42, 0.62, 0.44, 0.14, 0.025, lacquer_mid);
    line(cr, 0.58, 0.62, 0.56, 0.14, 0.025, lacquer_mid);
    set(cr, lacquer_dark);
    cairo_rectangle(cr, 0.36, 0.08, 0.28, 0.08);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // Each pedal starts inside the lyre's box at height 0.09 and ends just below it, 0.07
        // nearer the player: the last, i = 2, runs from x 0.6 to 0.53.
        line(cr, 0.4 + i * 0.1, 0.09, 0.33 + i * 0.1, 0.07, 0.025, s.trim);
    }

    leg(0.14, lacquer_mid);
    leg(2.08, lacquer_mid);

    // raised lid (drawn behind the case's near rim), its underside catching
    // the warm glow of the gilded frame inside
    cairo_move_to(cr, 0.5, 0.93);
    // The lower edge lies at 0.93, 0.02 under the case's top at 0.95, so the case painted later
    // covers the seam. The same holds for the gold frame.
    cairo_line_to(cr, 2.47, 0.93);
    cairo_curve_to(cr, 2.5, 1.2, 2.42, 1.45, 2.28, 1.68);
    cairo_line_to(cr, 0.56, 1.02);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0.5, 0.95, 2.3, 1.6);
    stop(p, 0.0, lacquer_dark);
    stop(p, 0.55, mix(lacquer_mid, s.light, 0.12));
    stop(p, 0.85, mix(lacquer_mid, s.light, 0.3));
    stop(p, 1.0, lacquer_dark);
    fill_with(cr, p);
    // gold frame glimpsed under the lid
    cairo_move_to(cr, 0.62, 0.93);
    cairo_line_to(cr, 2.4, 0.93);
    cairo_line_to(cr, 2.3, 1.08);
    cairo_close_path(cr);
    p = cairo_pattern_create_linear(0.6, 0, 2.4, 0);
    stop(p, 0.0, mix(s.trim, hex(0x000000), 0.6));
    stop(p, 0.7, s.trim);
    stop(p, 1.0, mix(s.trim, hex(0x000000), 0.4));
    fill_with(cr, p);
    // lid edge highlight and prop stick
    line(cr, 0.56, 1.02, 2.28, 1.68, 0.018, mix(lacquer_shine, s.light, 0.5), 0.9);
    // At x = 2.1 the lid's edge stands at about 1.61, so the stick's tip at 1.58 with its round
    // cap of 0.014 ends just under it.
    line(cr, 1.9, 0.93, 2.1, 1.58, 0.028, lacquer_mid);

    // case with its rounded tail
    cairo_move_to(cr, 0.0, 0.62);
    cairo_line_to(cr, 2.25, 0.62);
    cairo_curve_to(cr, 2.45, 0.62, 2.52, 0.72, 2.52, 0.78);
    cairo_curve_to(cr, 2.52, 0.86, 2.45, 0.95, 2.25, 0.95);
    cairo_line_to(cr, 0.0, 0.95);
    cairo_close_path(cr);
    fill_with(cr, lacquer(0.62, 0.95, s.light));
    line(cr, 0.0, 0.95, 2.3, 0.95, 0.012, s.trim, 0.7);
    // a soft specular sweep along the case where the spotlight lands
    set(cr, hex(0xffffff), 0.12);
    ellipse(cr, 0.9, 0.86, 0.7, 0.02);
    cairo_fill(cr);

    // music desk with a sheet
    cairo_move_to(cr, 0.1, 0.95);
    cairo_line_to(cr, 0.2, 0.95);
    cairo_line_to(cr, 0.34, 1.25);
    cairo_line_to(cr, 0.25, 1.25);
    cairo_close_path(cr);
    set(cr, lacquer_mid);
    cairo_fill(cr);
    cairo_move_to(cr, 0.14, 0.99);
    cairo_line_to(cr, 0.19, 0.99);
    cairo_line_to(cr, 0.31, 1.24);
    cairo_line_to(cr, 0.26, 1.24);
    cairo_close_path(cr);
    set(cr, hex(0xf3ead6), 0.9);
    cairo_fill(cr);

    // keyboard: cheek, key slip and the keys' front edge
    set(cr, lacquer_dark);
    // The keyboard reaches left of the origin, as far as x = -0.25, towards the player. The key
    // tops lie near 0.75, the height pianist uses for the hand, so the two must move together.
    cairo_rectangle(cr, -0.22, 0.64, 0.24, 0.08);
    cairo_fill(cr);
    set(cr, hex(0xf4efe2));
    cairo_rectangle(cr, -0.2, 0.72, 0.21, 0.03);
    cairo_fill(cr);
    set(cr, hex(0x111115));
    cairo_rectangle(cr, -0.12, 0.75, 0.12, 0.015);
    cairo_fill(cr);
    cairo_rectangle(cr, -0.25, 0.63, 0.05, 0.17);
    p = cairo_pattern_create_linear(-0.25, 0, -0.2, 0);
    stop(p, 0.0, lacquer_dark);
    stop(p, 1.0, lacquer_mid);
    fill_with(cr, p);
}

void bench(cairo_t* cr) {
    // The legs run up to 0.46, into the seat that is painted over them from 0.44 to 0.5; the
    // cushion rests on top, up to 0.54.
    line(cr, -0.92, 0.46, -0.92, 0.02, 0.04, lacquer_mid);
    line(cr, -0.4, 0.46, -0.4, 0.02, 0.04, lacquer_mid);
    set(cr, lacquer_dark);
    cairo_rectangle(cr, -0.98, 0.44, 0.64, 0.06);
    cairo_fill(cr);
    set(cr, hex(0x2a1418));
    cairo_rectangle(cr, -0.97, 0.5, 0.62, 0.04);
    cairo_fill(cr);
}

// Works from the far side to the near side: far arm, lower body, torso, head, near arm, and last
// the rim of light. The gown flag picks the lower body and also decides on shirt, sleeve and cuff.
void pianist(cairo_t* cr, const Scene& s) {
    const Pianist& p = s.pianist;
    const Rgb shadow = mix(p.outfit, hex(0x000000), 0.35);

    // far arm (behind the body)
    limb(cr, -0.5, 1.06, -0.36, 0.84, -0.1, 0.8, 0.075, shadow);

    if (p.gown) {
        // long gown from the waist to the floor, over the knees
        cairo_move_to(cr, -0.72, 0.74);
        cairo_curve_to(cr, -0.6, 0.68, -0.35, 0.7, -0.2, 0.63);
        cairo_curve_to(cr, -0.12, 0.45, -0.08, 0.2, -0.02, 0.02);
        cairo_line_to(cr, -0.95, 0.02);
        cairo_curve_to(cr, -0.86, 0.25, -0.8, 0.5, -0.72, 0.74);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(-0.9, 0.0, -0.1, 0.7);
        stop(g, 0.0, shadow);
        stop(g, 0.6, p.outfit);
        stop(g, 1.0, p.outfit_light);
        fill_with(cr, g);
        // folds
        for (int i = 0; i < 4; ++i) {
            // The folds fan out because they are 0.12 apart at the waist and 0.19 at the hem: the
            // first runs from x -0.6 to -0.75, the last from -0.24 to -0.18.
            line(cr, -0.6 + i * 0.12, 0.6, -0.75 + i * 0.19, 0.04, 0.012, p.outfit_light, 0.35);
        }
    } else {
        // trousers and shoes
        limb(cr, -0.62, 0.6, -0.2, 0.62, -0.16, 0.08, 0.13, hex(0x0b0a10));
        set(cr, hex(0x050507));
        ellipse(cr, -0.1, 0.04, 0.1, 0.04);
        cairo_fill(cr);
        set(cr, hex(0xffffff), 0.3);
        ellipse(cr, -0.07, 0.06, 0.04, 0.01);
        cairo_fill(cr);
        // coat tails falling behind the bench
        cairo_move_to(cr, -0.74, 0.66);
        cairo_curve_to(cr, -0.8, 0.5, -0.82, 0.4, -0.8, 0.3);
        cairo_line_to(cr, -0.66, 0.42);
        cairo_line_to(cr, -0.6, 0.6);
        cairo_close_path(cr);
        set(cr, shadow);
        cairo_fill(cr);
    }

    // torso, leaning towards the keys
    cairo_move_to(cr, -0.74, 0.6);
    cairo_curve_to(cr, -0.76, 0.8, -0.72, 1.0, -0.64, 1.12);
    cairo_curve_to(cr, -0.58, 1.17, -0.46, 1.16, -0.41, 1.1);
    cairo_curve_to(cr, -0.38, 0.95, -0.4, 0.8, -0.45, 0.6);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(-0.76, 0.7, -0.4, 1.1);
    stop(g, 0.0, shadow);
    stop(g, 0.65, p.outfit);
    stop(g, 1.0, p.outfit_light);
    fill_with(cr, g);
    if (!p.gown) {
        // shirt front and bow tie
        cairo_move_to(cr, -0.44, 1.1);
        cairo_line_to(cr, -0.4, 1.08);
        cairo_line_to(cr, -0.41, 0.86);
        cairo_line_to(cr, -0.46, 0.98);
        cairo_close_path(cr);
        set(cr, p.shirt);
        cairo_fill(cr);
        set(cr, hex(0x050505));
        ellipse(cr, -0.42, 1.09, 0.025, 0.018);
        cairo_fill(cr);
    }

    // neck and head
    const Rgb skin_shadow = mix(p.skin, hex(0x3a1c20), 0.45);
    line(cr, -0.5, 1.12, -0.47, 1.22, 0.07, skin_shadow);
    // The ear, eye, jaw, hair cap and bun scale with hr, but the nose's heights, much of the long
    // hair and the skin highlight use offsets in metres, so changing hr alone would pull them out
    // of proportion.
    const double hx = -0.45;
    const double hy = 1.27;
    const double hr = 0.108;
    if (p.long_hair) {
        // hair flowing down the back
        cairo_move_to(cr, hx - 0.02, hy + hr * 1.05);
        cairo_curve_to(cr, hx - 0.2, hy + 0.06, hx - 0.22, hy - 0.2, hx - 0.3, hy - 0.38);
        cairo_curve_to(cr, hx - 0.2, hy - 0.34, hx - 0.12, hy - 0.2, hx - 0.05, hy - 0.08);
        cairo_close_path(cr);
        set(cr, p.hair);
        cairo_fill(cr);
    }
    // The highlight is set towards the keys and upwards. The outer circle at 1.2 hr lies past the
    // head's edge, so the rim never gets the full shadow colour.
    g = cairo_pattern_create_radial(hx + 0.04, hy + 0.03, 0.01, hx, hy, hr * 1.2);
    stop(g, 0.0, p.skin);
    stop(g, 1.0, skin_shadow);
    cairo_arc(cr, hx, hy, hr, 0, 2 * M_PI);
    fill_with(cr, g);
    // nose and chin of the profile, facing the keys
    cairo_move_to(cr, hx + hr * 0.75, hy + 0.045);
    cairo_line_to(cr, hx + hr * 1.3, hy - 0.01);
    cairo_line_to(cr, hx + hr * 0.92, hy - 0.035);
    cairo_close_path(cr);
    set(cr, mix(p.skin, skin_shadow, 0.25));
    cairo_fill(cr);
    // jaw and chin
    cairo_move_to(cr, hx - hr * 0.1, hy - hr * 0.95);
    cairo_curve_to(cr, hx + hr * 0.4, hy - hr * 1.15, hx + hr * 0.85, hy - hr * 1.0, hx + hr * 0.92,
                   hy - hr * 0.55);
    cairo_line_to(cr, hx + hr * 0.6, hy - hr * 0.2);
    cairo_close_path(cr);
    set(cr, mix(p.skin, skin_shadow, 0.45));
    cairo_fill(cr);
    // ear and eye
    set(cr, skin_shadow);
    ellipse(cr, hx - hr * 0.15, hy - hr * 0.05, hr * 0.16, hr * 0.24);
    cairo_fill(cr);
    set(cr, hex(0x1a0c10));
    ellipse(cr, hx + hr * 0.62, hy + hr * 0.1, hr * 0.09, hr * 0.05);
    cairo_fill(cr);
    // hair
    cairo_move_to(cr, hx + hr * 0.9, hy + hr * 0.45);
    cairo_curve_to(cr, hx + hr * 0.6, hy + hr * 1.35, hx - hr * 1.0, hy + hr * 1.4, hx - hr * 1.1,
                   hy + hr * 0.1);
    cairo_curve_to(cr, hx - hr * 1.1, hy - hr * 0.5, hx - hr * 0.6, hy - hr * 0.8, hx - hr * 0.3,
                   hy - hr * 0.7);
    cairo_curve_to(cr, hx - hr * 0.2, hy - hr * 0.1, hx + hr * 0.3, hy + hr * 0.5, hx + hr * 0.9,
                   hy + hr * 0.45);
    cairo_close_path(cr);
    g = cairo_pattern_create_linear(hx, hy - hr, hx + hr * 0.5, hy + hr * 1.2);
    stop(g, 0.0, mix(p.hair, hex(0x000000), 0.4));
    stop(g, 1.0, mix(p.hair, s.light, 0.35));
    fill_with(cr, g);
    if (p.bun) {
        set(cr, p.hair);
        cairo_arc(cr, hx - hr * 1.05, hy + hr * 0.75, hr * 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // near arm reaching for the keys, with cuff and hand
    const Rgb sleeve = p.gown ? p.skin : p.outfit;
    limb(cr, -0.55, 1.06, -0.4, 0.82, -0.14, 0.79, 0.085, sleeve);
    if (!p.gown) {
        cairo_set_line_width(cr, 0.012);
        cairo_move_to(cr, -0.56, 1.09);
        cairo_line_to(cr, -0.43, 0.87);
        set(cr, p.outfit_light, 0.5);
        cairo_stroke(cr);
    }
    if (!p.gown) {
        line(cr, -0.17, 0.79, -0.14, 0.79, 0.07, p.shirt);
    }
    set(cr, p.skin);
    // The hand's lower edge, 0.775 - 0.03 = 0.745, meets the top of the keys at 0.75.
    ellipse(cr, -0.09, 0.775, 0.05, 0.03);
    cairo_fill(cr);

    // rim light from the spotlight along the back and head
    cairo_set_line_width(cr, 0.012);
    set(cr, s.light, 0.55);
    // With y up, 0.5 pi points up and pi to the back, so the arc follows the upper back of the
    // head. Long hair or a bun widens it from 1.12 to 1.3 radii.
    cairo_arc(cr, hx, hy, hr * (p.long_hair || p.bun ? 1.3 : 1.12), M_PI * 0.55, M_PI * 0.95);
    cairo_stroke(cr);
}

}  // namespace

void draw_piano_and_pianist(cairo_t* cr, const Scene& scene, double x, double y, double metre,
                            bool mirrored) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Cairo's y grows downwards, so the negative scale turns the figure upright. With metre = 200,
    // a point 0.95 up lands 190 pixels above y, or 190 below it when mirrored. A metre of zero
    // would put the context into an error state.
    cairo_scale(cr, metre, mirrored ? metre : -metre);
    // The bench comes first so that the gown or the coat tails fall over it.
    bench(cr);
    piano(cr, scene);
    pianist(cr, scene);
    cairo_restore(cr);
}

}  // namespace art
