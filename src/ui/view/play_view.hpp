#pragma once
// The play picture: the hall, the perspective track with its lane glows, the
// falling notes, the strike line, sparks, lane flashes, key letters, the
// judgement popup and the heads-up display; in piano mode the keyboard view
// instead of the lanes. Reads the game and changes nothing.
#include "character/layout.hpp"
#include "character/theme.hpp"
#include "game/effects/effects.hpp"
#include "game/state/game.hpp"
#include "ui/art.hpp"
#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

class PlayLayers;

// The whole play picture, also drawn under the loading and pause overlays.
// Without a run yet (a song still loading) only the empty track is drawn.
void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);
// The same picture, with its unchanging parts copied from `layers` (drawn
// into them first when they do not fit this picture); the renderer's way.
void draw_play(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game,
               PlayLayers* layers);

// The track's dark body, the glow of lanes flashing or held, its edges and
// lane dividers.
void draw_track_body(Painter& painter, const Frame& frame, const Layout& layout, const Theme& theme,
                     const Effects& effects);

// The glowing strike line, brighter while a lane flashes, with the outline of
// a note resting on it in each lane.
void draw_strike_line(Painter& painter, const Frame& frame, const Layout& layout,
                      const Theme& theme, const Effects& effects);

// Title banner, portrait, name, health, score, rank and combo of the current
// character and run.
void draw_hud(Painter& painter, const Frame& frame, const CharacterArt& art, const Game& game);

}  // namespace velorin::ui
