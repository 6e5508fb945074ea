#pragma once
// Puts a headless game on the screen a screenshot or a clip asks for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/record.hpp"
#include "game/state/game.hpp"

namespace velorin {

// The window size becomes the picture size; the song screens start the song
// and step the game until `from` seconds into it (past the lead-in).
void stage(Game& game, const capture::ShotRequest& request, std::size_t song);

}  // namespace velorin
