// The hall picture: a stage seen from the stalls, its floor in one-point
// perspective towards the scene's vanishing point, a grand piano with its
// pianist in a spotlight on the left, the track's part of the floor kept calm.
#include <cmath>

#include "figure.hpp"
#include "scene.hpp"

namespace art {
namespace {

// Turns picture fractions, 0 to 1 across and down, into pixels. It holds the Scene by reference,
// so a View must not outlive the scene; draw_hall makes one on its stack for a single picture.
struct View {
    const Scene& s;
    double w;
    double h;
    double x(double u) const { return u * w; }
    double y(double v) const { return v * h; }
};

// Proscenium opening in the front plane; the stage box behind it recedes to
// the vanishing point.
constexpr double stage_left = -0.25;
// The opening runs from -0.25 to 1.25, a quarter of the width past each side of the picture, so
// the stage's front corners lie out of sight. At a width of 1600 they stand at x = -400 and 2000.
constexpr double stage_right = 1.25;
constexpr double stage_top = 0.04;

// Size factor at the back wall, where 1.0 stands for the front edge. Other functions step between
// 1.0 and this value to place things in depth, and floor divides by it, so it must not be zero.
double back_depth(const Scene& s) {
    return s.depth_at(s.back_v);
}

// Fills the whole picture first, so it has to run before anything else in draw_hall. The back
// wall's rectangle comes from moving the stage opening to the back depth, and the chosen backdrop
// is laid out mainly in fractions of that rectangle's width ww and height wh.
void wall_and_backdrop(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double t = back_depth(s);
    const double l = v.x(s.back_u(stage_left, t));
    const double r = v.x(s.back_u(stage_right, t));
    const double top = v.y(s.back_v_of(stage_top, t));
    const double bottom = v.y(s.back_v);

    // Whole picture first: the hall's darkness.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, v.h);
    stop(p, 0.0, s.ceiling);
    stop(p, 1.0, mix(s.ceiling, hex(0x000000), 0.5));
    cairo_rectangle(cr, 0, 0, v.w, v.h);
    fill_with(cr, p);

    // Back wall.
    p = cairo_pattern_create_linear(0, top, 0, bottom);
    stop(p, 0.0, s.wall_top);
    stop(p, 1.0, s.wall_bottom);
    cairo_rectangle(cr, l, top, r - l, bottom - top);
    fill_with(cr, p);

    const double cx = v.x(s.vp_u);
    const double ww = r - l;
    const double wh = bottom - top;
    // Seeded from the scene alone. This function, dust and audience each start their own
    // generator, so an extra draw in one leaves the other two unchanged.
    Random rnd(s.seed * 7 + 3);

    if (s.backdrop == Backdrop::organ) {
        // Wood panels with a warm wash, then the organ's gilded pipes.
        for (int i = 0; i <= 12; ++i) {
            const double px = l + ww * i / 12.0;
            set(cr, hex(0x000000), 0.22);
            cairo_rectangle(cr, px - 1.5, top, 3, wh);
            cairo_fill(cr);
        }
        glow_ellipse(cr, cx, bottom - wh * 0.2, ww * 0.55, wh * 0.9, s.light, 0.22);
        const int pipes = 29;
        const double span = ww * 0.50;
        const double pw = span / pipes;
        for (int i = 0; i < pipes; ++i) {
            // k is 0 at the middle pipe and 1 at both ends, and needs at least two pipes to avoid
            // dividing by zero. Heights fall with k squared, and odd pipes are 0.08 wh shorter:
            // pipe 14 gets 0.92 wh, pipe 0 gets 0.42 wh, and pipe 1 about 0.41 wh.
            const double k = std::abs(i - (pipes - 1) / 2.0) / ((pipes - 1) / 2.0);
            const double ph = wh * (0.92 - 0.5 * k * k - 0.08 * (i % 2));
            const double px = cx - span / 2 + i * pw;
            // The pipes stand 0.2 wh above the floor line, so the tallest passes the wall's top by
            // 0.12 wh, where stage_box later paints the ceiling.
            const double py = bottom - wh * 0.2 - ph;
            p = cairo_pattern_create_linear(px, 0, px + pw * 0.9, 0);
            stop(p, 0.0, mix(s.trim, hex(0x000000), 0.65));
            stop(p, 0.35, mix(s.trim, hex(0xffffff), 0.25));
            stop(p, 0.6, s.trim);
            stop(p, 1.0, mix(s.trim, hex(0x000000), 0.7));
            cairo_rectangle(cr, px, py, pw * 0.9, ph);
            fill_with(cr, p);
            // pipe mouth
            set(cr, hex(0x000000), 0.6);
            cairo_move_to(cr, px + pw * 0.15, py + ph * 0.78);
            cairo_line_to(cr, px + pw * 0.75, py + ph * 0.78);
            cairo_line_to(cr, px + pw * 0.45, py + ph * 0.72);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // organ case and its cornice
        p = cairo_pattern_create_linear(0, bottom - wh * 0.2, 0, bottom);
        stop(p, 0.0, mix(s.wall_bottom, hex(0x000000), 0.3));
        stop(p, 1.0, mix(s.wall_bottom, hex(0x000000), 0.6));
        cairo_rectangle(cr, cx - span * 0.56, bottom - wh * 0.2, span * 1.12, wh * 0.2);
        fill_with(cr, p);
        set(cr, s.trim, 0.8);
        cairo_rectangle(cr, cx - span * 0.58, bottom - wh * 0.21, span * 1.16, 3);
        cairo_fill(cr);
    } else if (s.backdrop == Backdrop::moon_window) {
        // A tall round-topped window onto the night, with the moon in it.
        const double wx0 = cx - ww * 0.3;
        const double wx1 = cx + ww * 0.3;
        // The round top is a half circle as wide as the window, so wy0, where the straight sides
        // end, lies one radius below the crown. wr must stay below 0.82 wh, or the sides would
        // have no height left. With ww = 1000 and wh = 400, wr is 300 and the sides are 28 high.
        const double wr = (wx1 - wx0) / 2;
        const double wy1 = bottom - wh * 0.06;
        const double wy0 = top + wh * 0.12 + wr;
        cairo_save(cr);
        cairo_move_to(cr, wx0, wy1);
        cairo_line_to(cr, wx0, wy0);
        cairo_arc(cr, cx, wy0, wr, M_PI, 2 * M_PI);
        cairo_line_to(cr, wx1, wy1);
        cairo_close_path(cr);
        // Keeps the path after clipping, so the sky fill uses the same outline. The clip stays
        // until cairo_restore and trims the stars, the moon's halo and the hills to the window.
        cairo_clip_preserve(cr);
        p = cairo_pattern_create_linear(0, wy0 - wr, 0, wy1);
        stop(p, 0.0, s.sky_top);
        stop(p, 1.0, s.sky_bottom);
        fill_with(cr, p);
        for (int i = 0; i < 90; ++i) {
            const double sx = rnd.range(wx0, wx1);
            const double sy = rnd.range(wy0 - wr, wy1);
            glow(cr, sx, sy, rnd.range(1.5, 4.5), hex(0xe8f0ff), rnd.range(0.4, 1.0));
        }
        // The moon's centre is about 0.43 wr from the arch's centre, so its disc of 0.26 wr fits
        // inside the round top, while its halo of 0.9 wr is cut by the clip.
        const double mx = cx + wr * 0.35;
        const double my = wy0 - wr * 0.25;
        glow(cr, mx, my, wr * 0.9, hex(0xcfe0ff), 0.35);
        p = cairo_pattern_create_radial(mx - wr * 0.06, my - wr * 0.06, 0, mx, my, wr * 0.26);
        stop(p, 0.0, hex(0xfbfdff));
        stop(p, 0.8, hex(0xdfe8f6));
        stop(p, 1.0, hex(0xb9c8e0));
        cairo_arc(cr, mx, my, wr * 0.26, 0, 2 * M_PI);
        fill_with(cr, p);
        set(cr, hex(0x9fb0cc), 0.35);
        ellipse(cr, mx - wr * 0.08, my + wr * 0.04, wr * 0.06, wr * 0.045);
        ellipse(cr, mx + wr * 0.07, my - wr * 0.08, wr * 0.04, wr * 0.03);
        cairo_fill(cr);
        // far hills of the city below the window
        set(cr, mix(s.sky_bottom, hex(0x000000), 0.55));
        cairo_move_to(cr, wx0, wy1);
        for (int i = 0; i <= 24; ++i) {
            const double hx = wx0 + (wx1 - wx0) * i / 24.0;
            cairo_line_to(cr, hx, wy1 - wh * (0.08 + 0.06 * std::sin(i * 1.7) + 0.04 * rnd.next()));
        }
        cairo_line_to(cr, wx1, wy1);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Lifts the clip before the frame is stroked; otherwise the outer half of the line, which
        // straddles the window's outline, would be cut away.
        cairo_restore(cr);
        // mullions and frame
        set(cr, s.trim, 0.55);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, wx0, wy1);
        cairo_line_to(cr, wx0, wy0);
        cairo_arc(cr, cx, wy0, wr, M_PI, 2 * M_PI);
        cairo_line_to(cr, wx1, wy1);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.6);
        for (int i = 1; i < 4; ++i) {
            const double mxl = wx0 + (wx1 - wx0) * i / 4.0;
            // Height of the half circle above wy0 at this bar: the middle one gets wr, the outer
            // two, wr / 2 off centre, about 0.87 wr. The max keeps sqrt from a negative value if a
            // bar were placed at or past the rim.
            const double dy = std::sqrt(std::max(0.0, wr * wr - (mxl - cx) * (mxl - cx)));
            cairo_move_to(cr, mxl, wy1);
            cairo_line_to(cr, mxl, wy0 - dy);
        }
        cairo_move_to(cr, wx0, wy0);
        cairo_line_to(cr, wx1, wy0);
        cairo_stroke(cr);
    } else {
        // A wide arch open onto a sunset garden, lanterns strung across.
        const double ax0 = l + ww * 0.08;
        const double ax1 = r - ww * 0.08;
        const double ar = (ax1 - ax0) / 2;
        const double ay1 = bottom;
        // The larger value, lower on the screen, wins. The first term keeps the curve's control
        // points at least 0.05 wh below the wall's top, the second limits the height of the sides.
        // With ww = 1000 and wh = 400, ar is 420, so 251 below top beats 220, and the crown comes
        // to about 78 below top.
        const double ay0 = std::max(top + wh * 0.05 + ar * 0.55, top + wh * 0.55);
        cairo_save(cr);
        cairo_move_to(cr, ax0, ay1);
        cairo_line_to(cr, ax0, ay0);
        cairo_curve_to(cr, ax0, ay0 - ar * 0.55, ax1, ay0 - ar * 0.55, ax1, ay0);
        cairo_line_to(cr, ax1, ay1);
        cairo_close_path(cr);
        cairo_clip_preserve(cr);
        p = cairo_pattern_create_linear(0, top, 0, bottom);
        stop(p, 0.0, s.sky_top);
        stop(p, 0.6, mix(s.sky_top, s.sky_bottom, 0.6));
        stop(p, 1.0, s.sky_bottom);
        fill_with(cr, p);
        glow(cr, cx - ww * 0.12, bottom - wh * 0.18, ww * 0.35, hex(0xffc27a), 0.55);
        set(cr, hex(0xffe3b0), 0.95);
        cairo_arc(cr, cx - ww * 0.12, bottom - wh * 0.18, wh * 0.09, 0, 2 * M_PI);
        cairo_fill(cr);
        for (int layer = 0; layer < 3; ++layer) {
            set(cr, mix(hex(0x5a2350), hex(0x1a0c22), layer / 2.0));
            cairo_move_to(cr, ax0, ay1);
            for (int i = 0; i <= 30; ++i) {
                const double hx = ax0 + (ax1 - ax0) * i / 30.0;
                const double hy = ay1 - wh * (0.16 - 0.05 * layer) -
                                  wh * 0.05 * std::sin(i * (0.5 + 0.3 * layer) + layer * 2.0);
                cairo_line_to(cr, hx, hy);
            }
            cairo_line_to(cr, ax1, ay1);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // cypress silhouettes
        for (int i = 0; i < 7; ++i) {
            const double tx = ax0 + (ax1 - ax0) * (0.08 + 0.14 * i) + rnd.range(-8, 8);
            const double th = wh * rnd.range(0.2, 0.34);
            set(cr, hex(0x12081a));
            ellipse(cr, tx, ay1 - th / 2, th * 0.09, th / 2);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        // arch moulding
        set(cr, s.trim, 0.7);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, ax0, ay1);
        cairo_line_to(cr, ax0, ay0);
        cairo_curve_to(cr, ax0, ay0 - ar * 0.55, ax1, ay0 - ar * 0.55, ax1, ay0);
        cairo_line_to(cr, ax1, ay1);
        cairo_stroke(cr);
        // festoons of little lamps hanging across the arch
        for (int f = 0; f < 3; ++f) {
            const double x0 = ax0 + (ax1 - ax0) * f / 3.0;
            const double x1 = ax0 + (ax1 - ax0) * (f + 1) / 3.0;
            // The lamp strings are drawn after the clip is lifted, since their outermost ends,
            // 0.28 ar above ay0, lie on the wall outside the curved opening.
            const double y0 = ay0 - ar * 0.28;
            const double sag = wh * 0.1;
            cairo_set_line_width(cr, 1.5);
            set(cr, hex(0x1a0a14), 0.9);
            cairo_move_to(cr, x0, y0);
            cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, y0 + sag, x1 - (x1 - x0) * 0.3, y0 + sag, x1,
                           y0);
            cairo_stroke(cr);
            for (int k = 1; k < 9; ++k) {
                const double t = k / 9.0;
                const double bx = x0 + (x1 - x0) * t;
                // Follows the wire: a cubic whose two middle points hang by sag has the drop 3 *
                // sag * t * (1 - t), which is what 0.75 * 4 gives. At the middle that is 0.75 sag,
                // and 5 pixels more hang the lamp below the wire.
                const double by = y0 + sag * 0.75 * 4 * t * (1 - t) + 5;
                glow(cr, bx, by, 14, hex(0xffc070), 0.7);
                set(cr, hex(0xfff0c8));
                cairo_arc(cr, bx, by, 3, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
    }
}

// Ceiling and side walls of the stage box, with the wings' flats and the
// light battens.
void stage_box(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double t = back_depth(s);
    auto pt = [&](double u, double vv, double d) {
        return std::pair{v.x(s.back_u(u, d)), v.y(s.back_v_of(vv, d))};
    };
    const auto [fl_t_x, fl_t_y] = pt(stage_left, stage_top, 1.0);
    const auto [fl_b_x, fl_b_y] = pt(stage_left, s.front_v, 1.0);
    const auto [bl_t_x, bl_t_y] = pt(stage_left, stage_top, t);
    const auto [bl_b_x, bl_b_y] = pt(stage_left, s.front_v, t);
    const auto [fr_t_x, fr_t_y] = pt(stage_right, stage_top, 1.0);
    const auto [fr_b_x, fr_b_y] = pt(stage_right, s.front_v, 1.0);
    const auto [br_t_x, br_t_y] = pt(stage_right, stage_top, t);
    const auto [br_b_x, br_b_y] = pt(stage_right, s.front_v, t);

    for (int side = 0; side < 2; ++side) {
        cairo_move_to(cr, side ? fr_t_x : fl_t_x, side ? fr_t_y : fl_t_y);
        cairo_line_to(cr, side ? br_t_x : bl_t_x, side ? br_t_y : bl_t_y);
        cairo_line_to(cr, side ? br_b_x : bl_b_x, side ? br_b_y : bl_b_y);
        cairo_line_to(cr, side ? fr_b_x : fl_b_x, side ? fr_b_y : fl_b_y);
        cairo_close_path(cr);
        cairo_pattern_t* p =
            cairo_pattern_create_linear(side ? v.w : 0, 0, side ? br_t_x : bl_t_x, 0);
        stop(p, 0.0, mix(s.side_wall, hex(0x000000), 0.6));
        stop(p, 1.0, s.side_wall);
        fill_with(cr, p);
    }
    // wing flats: dark vertical panels standing in perspective
    for (int i = 1; i <= 4; ++i) {
        // Splits the depth into five and uses four, so no flat stands at the front edge or against
        // the back wall. With t = 0.5 they stand at 0.9, 0.8, 0.7 and 0.6.
        const double d = 1.0 - (1.0 - t) * i / 5.0;
        for (int side = 0; side < 2; ++side) {
            const double u = side ? stage_right : stage_left;
            const double x0 = v.x(s.back_u(u, d));
            const double x1 = v.x(s.back_u(u + (side ? -0.06 : 0.06), d));
            const double y0 = v.y(s.back_v_of(stage_top + 0.05, d));
            const double y1 = v.y(s.back_v_of(s.front_v, d));
            cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
            stop(p, 0.0, mix(s.side_wall, hex(0x000000), 0.5));
            stop(p, 1.0, mix(s.side_wall, s.light, 0.12));
            // On the right side x1 is smaller than x0, as the flat points into the stage, so min
            // and abs give the left edge and a positive width.
            cairo_rectangle(cr, std::min(x0, x1), y0, std::abs(x1 - x0), y1 - y0);
            fill_with(cr, p);
        }
    }
    // ceiling
    cairo_move_to(cr, fl_t_x, fl_t_y);
    cairo_line_to(cr, fr_t_x, fr_t_y);
    cairo_line_to(cr, br_t_x, br_t_y);
    cairo_line_to(cr, bl_t_x, bl_t_y);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, fl_t_y, 0, bl_t_y);
    stop(p, 0.0, mix(s.ceiling, hex(0x000000), 0.5));
    stop(p, 1.0, s.ceiling);
    fill_with(cr, p);
    // light battens with their lamps
    for (int i = 1; i <= 3; ++i) {
        // Dividing by 3.6 keeps the last batten in front of the back wall: with t = 0.4 they hang
        // at about 0.83, 0.67 and 0.5. Bar thickness, lamps and glows are multiplied by d, so they
        // shrink with distance.
        const double d = 1.0 - (1.0 - t) * i / 3.6;
        const double y = v.y(s.back_v_of(stage_top + 0.02, d));
        const double x0 = v.x(s.back_u(0.02, d));
        const double x1 = v.x(s.back_u(0.98, d));
        set(cr, hex(0x050308), 0.9);
        cairo_rectangle(cr, x0, y - 3 * d, x1 - x0, 6 * d);
        cairo_fill(cr);
        for (int k = 0; k < 14; ++k) {
            const double lx = x0 + (x1 - x0) * (k + 0.5) / 14.0;
            glow(cr, lx, y + 6 * d, 18 * d, s.light, 0.55);
            set(cr, mix(s.light, hex(0xffffff), 0.6), 0.9);
            cairo_arc(cr, lx, y + 5 * d, 3.2 * d, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

void floor(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double t = back_depth(s);
    const double yb = v.y(s.back_v);
    const double yf = v.y(s.front_v);
    auto floor_path = [&] {
        cairo_move_to(cr, v.x(s.back_u(stage_left, t)), yb);
        cairo_line_to(cr, v.x(s.back_u(stage_right, t)), yb);
        cairo_line_to(cr, v.x(stage_right), yf);
        cairo_line_to(cr, v.x(stage_left), yf);
        cairo_close_path(cr);
    };
    floor_path();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, yb, 0, yf);
    stop(p, 0.0, s.floor_far);
    stop(p, 1.0, s.floor_near);
    fill_with(cr, p);

    cairo_save(cr);
    floor_path();
    // From here to cairo_restore nothing can spill off the floor, so the joints, the glows and the
    // track's shade may be drawn larger than it.
    cairo_clip(cr);
    // boards: lines running to the vanishing point, joints across them
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i <= 70; ++i) {
        const double fu = stage_left + (stage_right - stage_left) * i / 70.0;
        cairo_move_to(cr, v.x(fu), yf);
        cairo_line_to(cr, v.x(s.back_u(fu, t)), yb);
    }
    set(cr, hex(0x000000), 0.28);
    cairo_stroke(cr);
    for (int i = 1; i < 14; ++i) {
        // rows evenly spaced in depth
        const double z = 1.0 / (1.0 + (1.0 / t - 1.0) * i / 14.0);
        const double y = v.y(s.back_v_of(s.front_v, z));
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, v.w, y);
    }
    set(cr, hex(0x000000), 0.12);
    cairo_stroke(cr);
    // reflection of the back wall's glow, and the spotlight's pool
    glow_ellipse(cr, v.x(s.vp_u), yb + (yf - yb) * 0.15, v.w * 0.25, (yf - yb) * 0.25, s.light,
                 0.12);
    // piano_u marks the keyboard end, so the light is aimed 0.09 of the width further right, under
    // the body. beams and dust repeat this offset, and the three must agree.
    const double px = v.x(s.piano_u) + v.w * 0.09;
    const double py = v.y(s.piano_v) + 8;
    glow_ellipse(cr, px, py, v.w * 0.22, (yf - yb) * 0.28, s.light, 0.55);
    // the track's part of the floor stays darker
    cairo_move_to(cr, v.x(s.track_u(s.track_left - 0.03, s.back_v)), yb);
    cairo_line_to(cr, v.x(s.track_u(s.track_right + 0.03, s.back_v)), yb);
    cairo_line_to(cr, v.x(s.track_u(s.track_right + 0.03, s.front_v)), yf);
    cairo_line_to(cr, v.x(s.track_u(s.track_left - 0.03, s.front_v)), yf);
    cairo_close_path(cr);
    p = cairo_pattern_create_linear(0, yb, 0, yf);
    stop(p, 0.0, hex(0x000000), 0.1);
    stop(p, 1.0, hex(0x000000), 0.35);
    fill_with(cr, p);
    cairo_restore(cr);
}

// Soft cones of light from the rig onto the piano and across the stage.
void beams(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    cairo_save(cr);
    // Adding means the cones can only brighten what is behind them, and where the two overlap
    // their light sums. cairo_restore brings the former operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    auto beam = [&](double top_x, double tw, double bx, double by, double bw, double a) {
        cairo_move_to(cr, top_x - tw, 0);
        cairo_line_to(cr, top_x + tw, 0);
        cairo_line_to(cr, bx + bw, by);
        cairo_line_to(cr, bx - bw, by);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, by);
        stop(p, 0.0, s.light, a);
        stop(p, 0.7, s.light, a * 0.45);
        stop(p, 1.0, s.light, a * 0.1);
        fill_with(cr, p);
    };
    const double px = v.x(s.piano_u) + v.w * 0.09;
    const double py = v.y(s.piano_v);
    // A wide soft cone and a narrow one share their axis, giving a brighter core: 0.16 + 0.1 =
    // 0.26 at the top, falling to a tenth of that at the floor.
    beam(v.w * 0.36, 14, px, py, v.w * 0.17, 0.16);
    beam(v.w * 0.36, 8, px, py, v.w * 0.1, 0.1);
    cairo_restore(cr);
}

// Motes of dust drifting in the spotlight's cone.
void dust(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    Random rnd(s.seed * 17 + 9);
    const double tx = v.w * 0.36;
    const double bx = v.x(s.piano_u) + v.w * 0.09;
    const double by = v.y(s.piano_v);
    for (int i = 0; i < 70; ++i) {
        const double t = rnd.range(0.15, 0.95);
        // Half-width of the cone at t, from 14 pixels at the top to 0.15 of the width at the
        // piano, inside the wide beam's 0.17. At a width of 1600 and t = 0.5 it is 127.
        const double half = 14 + (v.w * 0.15 - 14) * t;
        const double x = tx + (bx - tx) * t + rnd.range(-half, half);
        const double y = by * t;
        glow(cr, x, y, rnd.range(1.5, 4.0), mix(s.light, hex(0xffffff), 0.5), rnd.range(0.2, 0.7));
    }
}

void stage_edge(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double yf = v.y(s.front_v);
    // audience starts its own area at the same 0.035 of the height below the stage front, so the
    // two values must change together.
    const double lip = v.h * 0.035;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, yf, 0, yf + lip);
    stop(p, 0.0, mix(s.floor_near, hex(0x000000), 0.35));
    stop(p, 1.0, mix(s.floor_near, hex(0x000000), 0.8));
    cairo_rectangle(cr, 0, yf, v.w, lip);
    fill_with(cr, p);
    set(cr, s.trim, 0.75);
    cairo_rectangle(cr, 0, yf, v.w, 2.5);
    cairo_fill(cr);
    set(cr, s.trim, 0.35);
    cairo_rectangle(cr, 0, yf + lip - 3, v.w, 1.5);
    cairo_fill(cr);
    // footlights: small hooded lamps along the lip
    for (int i = 0; i < 24; ++i) {
        const double fx = v.w * (i + 0.5) / 24.0;
        glow(cr, fx, yf + lip * 0.75, 30, s.light, 0.3);
        set(cr, hex(0x0a0608));
        cairo_move_to(cr, fx - 10, yf + lip);
        cairo_curve_to(cr, fx - 8, yf + lip * 0.6, fx + 8, yf + lip * 0.6, fx + 10, yf + lip);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void audience(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double y0 = v.y(s.front_v) + v.h * 0.035;
    // light spilling from the stage over the front of the stalls, so the heads
    // stand out as silhouettes against it
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, v.h);
    stop(p, 0.0, mix(s.floor_near, hex(0x000000), 0.55));
    stop(p, 0.5, mix(s.floor_near, hex(0x000000), 0.85));
    stop(p, 1.0, hex(0x020104));
    cairo_rectangle(cr, 0, y0, v.w, v.h - y0);
    fill_with(cr, p);
    Random rnd(s.seed * 31 + 5);
    const int rows = 3;
    for (int row = 0; row < rows; ++row) {
        // k runs from 0 for the row at the stage to 1 for the nearest, and needs at least two
        // rows. At a height of 1000 the base head radius grows from 20 to 40 and the rows sit 35
        // to 110 below y0; the nearest is painted last, over the others.
        const double k = row / double(rows - 1);
        const double hy = y0 + v.h * (0.035 + 0.075 * k);
        const double hr = v.h * (0.02 + 0.02 * k);
        const double step = hr * 3.1;
        const Rgb c = mix(hex(0x030205), s.audience_rim, 0.04 * (1 - k));
        // Starts up to one step left of the picture and runs a step beyond the right, so that the
        // edges are filled. The step grows with the height, which must be above zero for the loop
        // to end.
        for (double x = -rnd.range(0, step); x < v.w + step; x += step * rnd.range(0.8, 1.2)) {
            const double hx = x + rnd.range(-6, 6);
            const double hh = hy + rnd.range(-4, 4) * (1 + k);
            const double rr = hr * rnd.range(0.85, 1.12);
            const double lean = rnd.range(-0.15, 0.15);
            set(cr, c);
            // shoulders, then the head, sometimes with a bun or a higher crown
            ellipse(cr, hx, hh + rr * 2.3, rr * 2.2, rr * 1.45);
            cairo_fill(cr);
            ellipse(cr, hx + lean * rr, hh + rr * 1.1, rr * 0.45, rr * 0.7);
            cairo_fill(cr);
            ellipse(cr, hx + lean * rr, hh, rr * 0.82, rr * rnd.range(0.95, 1.1));
            cairo_fill(cr);
            if (rnd.next() < 0.2) {
                cairo_arc(cr, hx + lean * rr - rr * 0.3, hh - rr * 0.75, rr * 0.38, 0, 2 * M_PI);
                cairo_fill(cr);
            }
            // a faint rim of stage light on the front row's heads
            if (row == 0) {
                cairo_set_line_width(cr, 1.6);
                set(cr, s.audience_rim, 0.22);
                cairo_save(cr);
                cairo_translate(cr, hx + lean * rr, hh);
                cairo_scale(cr, rr * 0.82, rr);
                cairo_arc(cr, 0, 0, 1, M_PI * 1.25, M_PI * 1.75);
                // The scale is undone before stroking: the path keeps its oval shape, but the line
                // stays 1.6 pixels wide all along instead of being stretched with it.
                cairo_restore(cr);
                cairo_stroke(cr);
            }
        }
    }
}

// Velvet curtain with folds, gathered at a tie-back.
void curtain(cairo_t* cr, const View& v, bool left) {
    const Scene& s = v.s;
    const double outer = left ? 0 : v.w;
    const double dir = left ? 1 : -1;
    const double top_w = v.w * (left ? 0.16 : 0.12);
    const double tie_w = v.w * (left ? 0.055 : 0.04);
    const double bottom_w = v.w * (left ? 0.09 : 0.065);
    const double tie_y = v.h * 0.52;
    const double bottom = v.y(s.front_v) + 2;
    cairo_move_to(cr, outer, 0);
    cairo_line_to(cr, outer + dir * top_w, 0);
    cairo_curve_to(cr, outer + dir * top_w * 0.95, tie_y * 0.5, outer + dir * tie_w * 1.3,
                   tie_y * 0.85, outer + dir * tie_w, tie_y);
    cairo_curve_to(cr, outer + dir * tie_w * 1.2, tie_y + (bottom - tie_y) * 0.4,
                   outer + dir * bottom_w, bottom - 40, outer + dir * bottom_w, bottom);
    cairo_line_to(cr, outer, bottom);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(outer, 0, outer + dir * top_w, 0);
    const int folds = 7;
    for (int i = 0; i <= folds * 2; ++i) {
        const double at = i / double(folds * 2);
        // Odd stops are lit and even ones dark, giving seven folds that brighten towards the
        // stage: the mix is about 0.40 at i = 1 and 0.95 at i = 13.
        const double lit = (i % 2) ? 1.0 : 0.0;
        stop(p, at, mix(s.curtain_dark, s.curtain_light, lit * (0.35 + 0.65 * at)));
    }
    cairo_set_source(cr, p);
    // Keeps the outline for the second fill, which darkens the top and bottom. The context holds
    // its own reference to the pattern, so ours can be released and p reused.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    p = cairo_pattern_create_linear(0, 0, 0, bottom);
    stop(p, 0.0, hex(0x000000), 0.55);
    stop(p, 0.5, hex(0x000000), 0.1);
    stop(p, 1.0, hex(0x000000), 0.45);
    fill_with(cr, p);
    // tie-back rope with a tassel
    set(cr, s.trim, 0.9);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, outer, tie_y - 6);
    cairo_curve_to(cr, outer + dir * tie_w * 0.5, tie_y + 10, outer + dir * tie_w, tie_y + 4,
                   outer + dir * tie_w * 1.05, tie_y);
    cairo_stroke(cr);
    ellipse(cr, outer + dir * tie_w * 0.9, tie_y + 26, 7, 20);
    cairo_fill(cr);
}

void valance(cairo_t* cr, const View& v) {
    const Scene& s = v.s;
    const double base = v.h * 0.07;
    const int swags = 7;
    const double sw = v.w / swags;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, v.w, 0);
    cairo_line_to(cr, v.w, base);
    // Runs from right to left because the outline has just reached the right end. The control
    // points hang 0.04 of the height below base, so each swag dips three quarters of that, 0.03.
    for (int i = swags - 1; i >= 0; --i) {
        const double x0 = sw * (i + 1);
        const double x1 = sw * i;
        cairo_curve_to(cr, x0 - sw * 0.2, base + v.h * 0.04, x1 + sw * 0.2, base + v.h * 0.04, x1,
                       base);
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, base + v.h * 0.04);
    stop(p, 0.0, mix(s.curtain_dark, hex(0x000000), 0.6));
    stop(p, 0.8, s.curtain_dark);
    stop(p, 1.0, mix(s.curtain_dark, s.curtain_light, 0.5));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // fringe along the swags
    set(cr, s.trim, 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (int i = 0; i < swags; ++i) {
        glow(cr, sw * i, base + 4, 7, s.trim, 0.9);
    }
}

void vignette(cairo_t* cr, const View& v) {
    // The centre stays clear out to 0.35 of the height, then black rises to 0.6 at 0.75 of the
    // width. It has to darken the curtains and the audience too, so this function runs last.
    cairo_pattern_t* p = cairo_pattern_create_radial(v.w * 0.55, v.h * 0.55, v.h * 0.35, v.w * 0.55,
                                                     v.h * 0.55, v.w * 0.75);
    stop(p, 0.0, hex(0x000000), 0.0);
    stop(p, 1.0, hex(0x000000), 0.6);
    cairo_rectangle(cr, 0, 0, v.w, v.h);
    fill_with(cr, p);
    // the heads-up display sits in the upper left: keep it dark and quiet
    p = cairo_pattern_create_radial(0, 0, 0, 0, 0, v.w * 0.32);
    stop(p, 0.0, hex(0x000000), 0.55);
    stop(p, 1.0, hex(0x000000), 0.0);
    cairo_rectangle(cr, 0, 0, v.w, v.h);
    fill_with(cr, p);
    p = cairo_pattern_create_linear(0, 0, 0, v.h * 0.2);
    stop(p, 0.0, hex(0x000000), 0.35);
    stop(p, 1.0, hex(0x000000), 0.0);
    cairo_rectangle(cr, 0, 0, v.w, v.h * 0.2);
    fill_with(cr, p);
}

}  // namespace

void draw_hall(cairo_t* cr, const Scene& scene, int width, int height) {
    // The calls below go from the back of the hall to the front, each painting over the ones
    // before, so their order sets what hides what.
    const View v{scene, double(width), double(height)};
    wall_and_backdrop(cr, v);
    stage_box(cr, v);
    floor(cr, v);
    beams(cr, v);
    // the piano's size follows its depth on the stage
    const double metre = v.h * 0.25 * scene.depth_at(scene.piano_v);
    const double px = v.x(scene.piano_u);
    const double py = v.y(scene.piano_v);
    // a faint reflection in the polished floor, fading with distance
    cairo_push_group(cr);
    // Drawn into a layer of its own so that it fades as one image; drawn directly with
    // transparency, the overlapping shapes would show through each other.
    draw_piano_and_pianist(cr, scene, px, py, metre, true);
    cairo_pattern_t* reflection = cairo_pop_group(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, py, 0, py + metre * 0.9);
    stop(fade, 0.0, hex(0x000000), 0.28);
    stop(fade, 1.0, hex(0x000000), 0.0);
    cairo_set_source(cr, reflection);
    // The mask uses only the fade's alpha, so its black does not tint the reflection: 0.28 at the
    // floor line, nothing from 0.9 metre below it.
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(reflection);
    // Placed after the reflection and before the upright figures, so the motes float over the
    // mirrored image but behind the piano.
    dust(cr, v);
    draw_piano_and_pianist(cr, scene, px, py, metre);
    stage_edge(cr, v);
    audience(cr, v);
    curtain(cr, v, true);
    curtain(cr, v, false);
    valance(cr, v);
    vignette(cr, v);
}

}  // namespace art
