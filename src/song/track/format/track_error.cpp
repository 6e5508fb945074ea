/*
 * Builds the display text of the reader's errors: TrackError's visitor has one overload per
 * alternative, so an alternative added to the variant needs a matching overload here or the
 * std::visit call will not compile.
 */
#include "song/track/format/track_error.hpp"

#include <fmt/format.h>

namespace velorin::track {

std::string TrackError::display() const {
    struct Visitor {
        std::string operator()(const Line& v) const {
            return fmt::format("line {}: {}", v.line, v.message);
        }
        std::string operator()(const Document& v) const { return v.message; }
        std::string operator()(const ImportRead& v) const {
            return fmt::format("import '{}': read error: {}", v.path, v.error);
        }
        std::string operator()(const ImportDownload& v) const {
            return fmt::format("import download '{}': {}", v.url, v.message);
        }
    };
    return std::visit(Visitor{}, value_);
}

std::string LayerBodyError::display() const {
    switch (kind) {
        case Kind::CurveWithoutNote:
            return "indented pitch/volume curve without a preceding note";
        case Kind::OverrideWithoutPlacement:
            return "indented override without a preceding motif or subtrack instance";
    }
    // Reached only when kind holds a value outside its enumerators, since both cases return;
    // without it control would run off the end.
    return {};
}

velorin::ParseError at_line(std::size_t line, std::string message) {
    return velorin::ParseError::section_at(line, TrackError::line(line, std::move(message)));
}

}  // namespace velorin::track
