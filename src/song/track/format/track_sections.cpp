#include "song/track/format/track_sections.hpp"

namespace velorin {

std::expected<bool, ParseError> TrackSections::try_parse_into(const Block& block) {
    // Only the layers this block adds need their name: renaming every layer
    // after every block would cost quadratic time on a document of many blocks.
    const std::size_t before = layers.entries.size();
    auto taken = SectionSet<TrackSections>::try_parse_into(block);
    if (taken && *taken) sync_layer_names(before);
    return taken;
}

void TrackSections::apply_renames(const RenameMap& map) {
    SectionSet<TrackSections>::apply_renames(map);
    sync_layer_names();
}

void TrackSections::sync_layer_names(std::size_t from) {
    for (std::size_t i = from; i < layers.entries.size(); ++i) {
        layers.entries[i].value.name = layers.entries[i].name;
    }
}

[[nodiscard]] std::expected<TrackDocument, ParseError> parse_track(std::string_view text) {
    return TrackDocument::parse_with(text);
}

}  // namespace velorin
