#pragma once
// What one character's pictures are made of: the stage geometry (shared with
// the layout.cfg the tool writes, so the track lies on the drawn floor), the
// hall's colours and the pianist's looks.
#include <cstdint>
#include <string>

#include "paint.hpp"

namespace art {

enum class Backdrop { organ, moon_window, sunset_arch };

struct Pianist {
    Rgb skin;
    Rgb hair;
    Rgb outfit;        // coat or gown
    Rgb outfit_light;  // its lit side
    Rgb shirt;
    bool long_hair = false;
    bool gown = false;
    bool bun = false;
};

// A colour of the track and notes, as character.cfg writes it (RRGGBB).
struct Theme {
    std::uint32_t note_fill = 0;
    std::uint32_t note_glow = 0;
    std::uint32_t spark = 0;
    std::uint32_t piano_accent = 0;
};

struct Scene {
    std::string id;
    std::string name;
    Theme theme;
    // Stage geometry, in fractions of the picture (u across, v down). Every
    // line of the stage floor runs to the vanishing point.
    double vp_u = 0.5;
    double vp_v = 0.22;
    double front_v = 0.80;     // the stage's front edge
    double back_v = 0.40;      // where the floor meets the back wall
    double strike_v = 0.78;    // the strike line, just behind the front edge
    double track_left = 0.50;  // the track's edges at the strike line
    double track_right = 0.92;
    double far_v = 0.405;    // where notes enter, at the back of the stage
    double piano_u = 0.18;   // the keyboard end of the piano, on the floor
    double piano_v = 0.585;  // the floor line under the piano

    Backdrop backdrop = Backdrop::organ;
    Rgb wall_top, wall_bottom;
    Rgb side_wall;
    Rgb ceiling;
    Rgb floor_near, floor_far;
    Rgb curtain_light, curtain_dark;
    Rgb trim;   // gilded mouldings and fringes
    Rgb light;  // the stage lights
    Rgb sky_top, sky_bottom;
    Rgb audience_rim;
    Pianist pianist;
    std::uint32_t seed = 1;

    // Depth factor of a floor row: 1 at the front edge, smaller further back.
    double depth_at(double v) const { return (v - vp_v) / (front_v - vp_v); }
    // The u of a line that meets the front edge at `front_u`, at floor row v.
    double floor_u(double front_u, double v) const { return vp_u + (front_u - vp_u) * depth_at(v); }
    // The u of a track edge that crosses the strike line at `strike_u`, at
    // height v: the edges run to the vanishing point like the floor's lines.
    double track_u(double strike_u, double v) const {
        return vp_u + (strike_u - vp_u) * (v - vp_v) / (strike_v - vp_v);
    }
    // A point of the front plane (u, v) moved back to depth t.
    double back_u(double u, double t) const { return vp_u + (u - vp_u) * t; }
    double back_v_of(double v, double t) const { return vp_v + (v - vp_v) * t; }
};

// The three characters' scenes, "nilo" first.
const Scene* scenes(int& count);

void draw_hall(cairo_t* cr, const Scene& scene, int width, int height);
void draw_portrait(cairo_t* cr, const Scene& scene, int size);

// The layout.cfg text for the scene's track.
std::string layout_text(const Scene& scene);
// The character.cfg text: name, pictures and colour theme.
std::string character_text(const Scene& scene);

}  // namespace art
