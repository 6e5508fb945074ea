#pragma once
// Placements inside a layer: "motif ..." and "subtrack ..." lines and the
// indented note overrides and trims under them.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "song/model/note.hpp"
#include "song/track/format/values.hpp"

namespace velorin::track {

// "<name> <start> <sound> [transpose <steps>] [tuning <name>] [snap <scale>]"
// (the words after "motif").
[[nodiscard]] std::expected<MotifInstance, Message> read_motif_line(std::string_view text);

// "<layer> <start> [transpose <steps>] [tuning <name>] [snap <scale>]"
// (the words after "subtrack").
[[nodiscard]] std::expected<SubtrackInstance, Message> read_subtrack_line(std::string_view text);

// The overrides and trim of one placement while its indented lines are read.
struct PlacementBody {
    std::vector<NoteOverride>& overrides;
    std::optional<PlacementTrim>& trim;
    // Note index to its position in `overrides`.
    std::unordered_map<std::uint32_t, std::size_t> positions;
};

// An indented "note <index> <field> <value> ..." or "trim <from> <count>" line.
// Fields of a second line for the same index join the first override.
[[nodiscard]] std::expected<void, Message> read_placement_override(PlacementBody& body,
                                                                   std::string_view line);

}  // namespace velorin::track
