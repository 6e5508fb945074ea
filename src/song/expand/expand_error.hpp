#pragma once
// Why a layer could not be expanded into its notes. The chart and the player
// word the name errors in their own styles; the limits have one message.
#include <cstddef>
#include <string>

namespace velorin {

// A layer may place at most this many sounding notes (every chord note
// counted), and subtracks may nest at most this deep: far beyond any written
// song, they stop placements that multiply each other from exhausting memory
// or time.
inline constexpr std::size_t max_placed_notes = std::size_t{1} << 20;  // 1,048,576
inline constexpr std::size_t max_subtrack_depth = 256;
// Notes moved up one placement level in total, counting material that a trim
// later drops: bounds the time of the expansion itself.
inline constexpr std::size_t max_expansion_work = 16 * max_placed_notes;

struct ExpandError {
    enum class Kind { motif, layer, cycle, tuning, scale, too_many_notes, too_deep };
    Kind kind = Kind::layer;
    std::string name;  // the unknown or cyclic name; for the limits, the expanded layer

    // The limits' messages: "layer '{}' places more than {} notes" and
    // "subtracks of layer '{}' nest deeper than {} layers"; for the name
    // errors the player's wording ("unknown motif '{}'").
    std::string display() const;
    // The chart's wording of the name errors ("unknown motif {}", "cyclic
    // subtrack {}"); the limits read as in `display`.
    std::string chart_display() const;
    bool operator==(const ExpandError&) const = default;
};

}  // namespace velorin
