/*
 * Draws a simple version of each menu screen through two shared helpers. Full screens go through
 * plain, which paints the background and then the name; Loading and Pause go through overlay,
 * which dims what is already on the canvas, so the play picture must be drawn before them.
 */
#include "ui/render/screen_placeholder.hpp"

#include <string_view>

#include "ui/decorations.hpp"

namespace velorin::ui::placeholder_screens {

namespace {

constexpr float name_size = 40.0f;  // reference pixels
constexpr float name_spacing = 4.0f;
constexpr float overlay_dim = 0.55f;

// Centres the text in the frame. Size and spacing are scaled from reference to window pixels: at
// scale 1.5 they become 60 and 6.
void name(Painter& painter, const Frame& frame, std::string_view text) {
    const float s = frame.scale;
    painter.gold_text({frame.width / 2.0f, frame.height / 2.0f}, name_size * s, name_spacing * s,
                      Align::centre, text);
}

void plain(Painter& painter, const Frame& frame, const CharacterArt& art, std::string_view text) {
    draw_background(painter, frame, art);
    name(painter, frame, text);
}

void overlay(Painter& painter, const Frame& frame, std::string_view text) {
    // Dimmed before the name is drawn, so the name keeps its full brightness.
    draw_dim(painter, frame, overlay_dim);
    name(painter, frame, text);
}

}  // namespace

void draw_title(Painter& painter, const Frame& frame, const CharacterArt& art, const Game&) {
    plain(painter, frame, art, "TITLE");
}

void draw_characters(Painter& painter, const Frame& frame, const Art& art, const Game& game) {
    // Takes the background of the character under the cursor, not of the current one, to match the
    // frame picture_frame fits on this screen.
    plain(painter, frame, art.at(game.cursor()), "CHARACTERS");
}

void draw_songs(Painter& painter, const Frame& frame, const CharacterArt& art, const Game&) {
    plain(painter, frame, art, "SONGS");
}

void draw_settings(Painter& painter, const Frame& frame, const CharacterArt& art, const Game&) {
    plain(painter, frame, art, "SETTINGS");
}

void draw_results(Painter& painter, const Frame& frame, const CharacterArt& art, const Game&) {
    plain(painter, frame, art, "RESULTS");
}

void draw_loading(Painter& painter, const Frame& frame, const CharacterArt&, const Game&) {
    overlay(painter, frame, "LOADING");
}

void draw_pause(Painter& painter, const Frame& frame, const CharacterArt&, const Game&) {
    overlay(painter, frame, "PAUSED");
}

}  // namespace velorin::ui::placeholder_screens
