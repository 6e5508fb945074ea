/*
 * Resolves marker names to beats and evaluates jump conditions for a song.
 */
#include "song/model/song.hpp"

namespace velorin {

// A stored beat is returned unchecked, even past the last marker; for repeated names the first
// marker wins.
std::optional<float> SongPosition::beat_in(std::span<const Marker> markers) const {
    if (const float* beat = std::get_if<float>(&value)) return *beat;
    const auto& name = std::get<std::string>(value);
    for (const Marker& marker : markers) {
        if (marker.name == name) return marker.beat;
    }
    return std::nullopt;
}

// Equality is exact, without tolerance. A NaN operand fails every comparison except NotEqual.
bool JumpCondition::holds(float actual) const {
    switch (comparison) {
        case Comparison::Less:
            return actual < value;
        case Comparison::LessEqual:
            return actual <= value;
        case Comparison::Greater:
            return actual > value;
        case Comparison::GreaterEqual:
            return actual >= value;
        case Comparison::Equal:
            return actual == value;
        case Comparison::NotEqual:
            return actual != value;
    }
    return false;
}

// The pointer refers into the song's marker vector, so changing that vector can invalidate it.
const Marker* Song::marker(std::string_view name) const {
    for (const Marker& marker : markers) {
        if (marker.name == name) return &marker;
    }
    return nullptr;
}

}  // namespace velorin
