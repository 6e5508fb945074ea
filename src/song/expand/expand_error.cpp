/*
 * Words an expansion error for display. Both wordings first divert the two limit kinds to one
 * shared message, then put the phrase for the kind before the name, quoted for the player and bare
 * for the chart.
 */
#include "song/expand/expand_error.hpp"

#include <fmt/format.h>

namespace velorin {

namespace {

const char* word(ExpandError::Kind kind) {
    switch (kind) {
        case ExpandError::Kind::motif:
            return "unknown motif";
        case ExpandError::Kind::layer:
            return "unknown layer";
        case ExpandError::Kind::cycle:
            return "cyclic subtrack";
        case ExpandError::Kind::tuning:
            return "unknown tuning";
        case ExpandError::Kind::scale:
            return "unknown scale";
        // Only the limit kinds land here, and both callers answer those before asking for a word.
        default:
            return "";
    }
}

std::string limit_message(const ExpandError& error) {
    if (error.kind == ExpandError::Kind::too_many_notes) {
        return fmt::format("layer '{}' places more than {} notes", error.name, max_placed_notes);
    }
    return fmt::format("subtracks of layer '{}' nest deeper than {} layers", error.name,
                       max_subtrack_depth);
}

// A new limit kind has to be listed here, otherwise its message would be an empty word followed by
// the name.
bool is_limit(ExpandError::Kind kind) {
    return kind == ExpandError::Kind::too_many_notes || kind == ExpandError::Kind::too_deep;
}

}  // namespace

std::string ExpandError::display() const {
    if (is_limit(kind)) return limit_message(*this);
    return fmt::format("{} '{}'", word(kind), name);
}

std::string ExpandError::chart_display() const {
    if (is_limit(kind)) return limit_message(*this);
    return fmt::format("{} {}", word(kind), name);
}

}  // namespace velorin
