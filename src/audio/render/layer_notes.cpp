/*
 * Expands a layer into the single notes a render plays and translates expansion failures into the
 * player's error type. The expansion runs against the bank's names, humanize then changes the
 * placed notes in place, and chords are split last.
 */
#include "audio/render/layer_notes.hpp"

#include "song/expand/expand.hpp"
#include "song/expand/groove.hpp"

namespace velorin {

PlayerError player_error(const ExpandError& error) {
    using Kind = ExpandError::Kind;
    switch (error.kind) {
        case Kind::motif:
            return PlayerError::make(PlayerError::Kind::motif, error.name);
        case Kind::layer:
            return PlayerError::make(PlayerError::Kind::layer, error.name);
        case Kind::cycle:
            return PlayerError::make(PlayerError::Kind::cycle, error.name);
        case Kind::tuning:
            return PlayerError::make(PlayerError::Kind::tuning, error.name);
        case Kind::scale:
            return PlayerError::make(PlayerError::Kind::scale, error.name);
        // These kinds pass on no name, so they leave the switch and become a document error that
        // carries the whole message text.
        case Kind::too_many_notes:
        case Kind::too_deep:
            break;
    }
    return PlayerError::make(PlayerError::Kind::document, {}, error.display());
}

[[nodiscard]] std::expected<std::vector<PlacedNote>, PlayerError> layer_notes(
    const DocumentBank& bank, const Layer& layer) {
    auto expanded = expand_layer(bank.names(), layer);
    if (!expanded) return std::unexpected(player_error(expanded.error()));
    // Humanize moves a chord as one: its notes share the offsets.
    for (PlacedNote& placed : *expanded) {
        if (placed.humanize)
            apply_humanize(placed.note, *placed.humanize, placed.start_before_swing);
    }
    // Has to follow the loop above, which relies on chords still being whole.
    return sounding_notes(std::move(*expanded));
}

}  // namespace velorin
