#pragma once
// The notes a layer render turns into sound: the layer's expansion with its
// humanize applied and its chords split into single notes.
#include <expected>
#include <vector>

#include "audio/player_error.hpp"
#include "audio/render/document_bank.hpp"
#include "song/expand/expand_error.hpp"
#include "song/expand/placed_note.hpp"

namespace velorin {

// An expansion error as the player reports it.
PlayerError player_error(const ExpandError& error);

// In expansion order, each chord note after the one before it.
[[nodiscard]] std::expected<std::vector<PlacedNote>, PlayerError> layer_notes(
    const DocumentBank& bank, const Layer& layer);

}  // namespace velorin
