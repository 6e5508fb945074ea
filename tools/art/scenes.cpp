// The bundled characters' halls: their colours, pianists and stage geometry.
#include <fmt/format.h>

#include "scene.hpp"

namespace art {
namespace {

// Each builder fills a Scene by assignment, so a field it leaves alone, such as vp_u or far_v
// here, keeps whatever Scene itself starts with. Changing a default in scene.hpp therefore moves
// just the halls that do not override it.
Scene nilo() {
    Scene s;
    s.id = "nilo";
    s.name = "Nilo";
    // Theme colours stay plain integers because character_text prints them as hex digits, while
    // the painted colours below pass through hex().
    s.theme = {0xb89eff, 0xf2ebff, 0xffe6a8, 0xe8c473};
    s.backdrop = Backdrop::organ;
    s.wall_top = hex(0x1e0e0c);
    s.wall_bottom = hex(0x4a2418);
    s.side_wall = hex(0x24110f);
    s.ceiling = hex(0x100809);
    s.floor_near = hex(0x5e3422);
    s.floor_far = hex(0x2a160f);
    s.curtain_light = hex(0xa81c2a);
    s.curtain_dark = hex(0x32050c);
    s.trim = hex(0xe2b462);
    s.light = hex(0xffc47c);
    s.audience_rim = hex(0xffc890);
    // Designated initialisers have to follow the member order of the struct. Members not named
    // here, such as long_hair, gown and bun, take their defaults.
    s.pianist = {.skin = hex(0xf0c8a6),
                 .hair = hex(0x2c1a12),
                 .outfit = hex(0x15131c),
                 .outfit_light = hex(0x4c4862),
                 .shirt = hex(0xf4f0e8)};
    // These are the track's x positions at the strike line, where it is 0.87 - 0.47 = 0.40 wide.
    // layout_text derives the far edge from them through track_u.
    s.track_left = 0.47;
    s.track_right = 0.87;
    s.piano_u = 0.2;
    s.seed = 11;
    return s;
}

Scene seren() {
    Scene s;
    s.id = "seren";
    s.name = "Seren";
    s.theme = {0x7fd0ff, 0xe8f8ff, 0xc8f0ff, 0xa8c8f0};
    s.vp_u = 0.52;
    s.track_left = 0.49;
    s.track_right = 0.88;
    s.piano_u = 0.19;
    s.backdrop = Backdrop::moon_window;
    s.wall_top = hex(0x0a1128);
    s.wall_bottom = hex(0x18244a);
    s.side_wall = hex(0x0c1226);
    s.ceiling = hex(0x060914);
    s.floor_near = hex(0x223052);
    s.floor_far = hex(0x0e1428);
    s.curtain_light = hex(0x3c5cae);
    s.curtain_dark = hex(0x0a1030);
    s.trim = hex(0xc4d4ee);
    s.light = hex(0xb4d0ff);
    s.sky_top = hex(0x040820);
    s.sky_bottom = hex(0x2c3e7c);
    s.audience_rim = hex(0xa8c8ff);
    s.pianist = {.skin = hex(0xf2d6c8),
                 .hair = hex(0xe4e8f6),
                 .outfit = hex(0x35548f),
                 .outfit_light = hex(0x9cbaf2),
                 .shirt = hex(0xffffff),
                 .long_hair = true,
                 .gown = true};
    s.seed = 23;
    return s;
}

Scene vesna() {
    Scene s;
    s.id = "vesna";
    s.name = "Vesna";
    s.theme = {0xff8fb8, 0xffe8f0, 0xffd08a, 0xf0a070};
    s.back_v = 0.39;
    // Goes into the layout as the y of both top corners, so it prints as 0.3950, and it also feeds
    // track_u for their x.
    s.far_v = 0.395;
    s.track_left = 0.47;
    s.track_right = 0.875;
    s.piano_u = 0.21;
    s.backdrop = Backdrop::sunset_arch;
    s.wall_top = hex(0x240c20);
    s.wall_bottom = hex(0x40182e);
    s.side_wall = hex(0x220c1e);
    s.ceiling = hex(0x12060e);
    s.floor_near = hex(0x5c2c2a);
    s.floor_far = hex(0x2a1218);
    s.curtain_light = hex(0xb8406e);
    s.curtain_dark = hex(0x360a22);
    s.trim = hex(0xf0b070);
    s.light = hex(0xffb88c);
    s.sky_top = hex(0x3a1850);
    s.sky_bottom = hex(0xff9a66);
    s.audience_rim = hex(0xffb8a0);
    s.pianist = {.skin = hex(0xe8b896),
                 .hair = hex(0xb4432a),
                 .outfit = hex(0x4a1838),
                 .outfit_light = hex(0xa44c7c),
                 .shirt = hex(0xf8e8e0),
                 .bun = true};
    s.seed = 37;
    return s;
}

// Filled by function calls during static initialisation, so a static initialiser in another source
// file must not count on it being ready.
const Scene all_scenes[] = {nilo(), seren(), vesna()};

}  // namespace

// Hands out the static array itself, in the order listed above, and sets count to its length, now
// 3. The caller must not free it.
const Scene* scenes(int& count) {
    count = int(std::size(all_scenes));
    return all_scenes;
}

// The near corners use track_left and track_right unchanged at strike_v; the far corners pass both
// through track_u at far_v. Placeholders are filled by position, so a key moved in the text needs
// its argument moved too.
std::string layout_text(const Scene& s) {
    return fmt::format(
        "# Background\nimage hall.png\n# Portrait\nimage portrait.png\n"
        "# Track\n"
        "top_left_x {:.4f}\ntop_left_y {:.4f}\n"
        "top_right_x {:.4f}\ntop_right_y {:.4f}\n"
        "bottom_left_x {:.4f}\nbottom_left_y {:.4f}\n"
        "bottom_right_x {:.4f}\nbottom_right_y {:.4f}\n"
        "## Strike\ny {:.4f}\n",
        s.track_u(s.track_left, s.far_v), s.far_v, s.track_u(s.track_right, s.far_v), s.far_v,
        s.track_left, s.strike_v, s.track_right, s.strike_v, s.strike_v);
}

// {:06X} pads to six upper-case digits, so 0xb89eff becomes #B89EFF and a colour with a small red
// part keeps its leading zeros.
std::string character_text(const Scene& s) {
    return fmt::format(
        "# Character\nname {}\nhall hall.png\nportrait portrait.png\nlayout layout.cfg\n"
        "# Theme\nnote_fill #{:06X}\nnote_glow #{:06X}\nspark #{:06X}\npiano_accent #{:06X}\n",
        s.name, s.theme.note_fill, s.theme.note_glow, s.theme.spark, s.theme.piano_accent);
}

}  // namespace art
