#include "song/track/format/track_sections.hpp"

namespace velorin {

std::expected<bool, ParseError> TrackSections::try_parse_into(const Block& block) {
  auto taken = SectionSet<TrackSections>::try_parse_into(block);
  if (taken && *taken) sync_layer_names();
  return taken;
}

void TrackSections::apply_renames(const RenameMap& map) {
  SectionSet<TrackSections>::apply_renames(map);
  sync_layer_names();
}

void TrackSections::sync_layer_names() {
  for (Named<Layer>& entry : layers.entries) entry.value.name = entry.name;
}

std::expected<TrackDocument, ParseError> parse_track(std::string_view text) {
  return TrackDocument::parse_with(text);
}

}  // namespace velorin
