#pragma once
// The play picture: the hall, the perspective track with its lane glows, the
// falling notes, the strike line, sparks, lane flashes, key letters, the
// judgement popup and the heads-up display; in piano mode the keyboard view
// instead of the lanes. Reads its view and changes nothing.
#include <optional>
#include <string>
#include <string_view>

#include "character/layout.hpp"
#include "character/theme.hpp"
#include "game/run/effects.hpp"
#include "game/view/screen_views.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

class PlayLayers;

// The whole play picture, also drawn under the loading and pause overlays.
// Without a run yet (a song still loading) only the empty track is drawn.
void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art, const PlayView& view);
// The same picture, with its unchanging parts copied from `layers` (drawn
// into them first when they do not fit this picture); the renderer's way.
void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art, const PlayView& view,
               PlayLayers* layers);

// The glowing strike line, brighter while a lane flashes, with the outline of
// a note resting on it in each lane.
void draw_strike_line(Painter& painter, const Frame& frame, const Layout& layout,
                      const Theme& theme, const Effects& effects);

// The heads-up display of the current character and run, in two halves:
// what only the character decides (title banner, portrait, name, the score
// label, the laurel), all within the top 180 reference pixels, and what the
// run decides (health, score, rank, combo). No piece of one half
// overlaps a piece of the other that comes earlier in the whole.
inline constexpr float hud_frame_height = 180.0f;
void draw_hud_frame(Painter& painter, const Frame& frame, const CharacterArt& art,
                    const Character& character);
void draw_hud_state(Painter& painter, const Frame& frame, const PlayView& view);

// The HUD's rank before any note is judged, and its accuracy then.
inline constexpr std::string_view no_rank = "\u2014";
// The accuracy as the HUD writes it: "97.25%", or the dash before any judgement.
std::string accuracy_text(std::optional<double> accuracy);
// How much of the song has played, 0..1 (0 for a song without length).
float song_progress(const PlayView& view);

// The size and letter spacing of the character's name (as shown, in upper
// case): 26 and 3 reference pixels, both shrunk together when the name would
// be wider than the 210 px health bar below it.
struct NameFit {
    float size = 0.0f;
    float spacing = 0.0f;
};
NameFit fit_name(Painter& painter, std::string_view shown, float scale);

}  // namespace velorin::ui
