/*
 * Turns parse errors into text, gives access to their line and wrapped error, and moves
 * entry-relative lines to file lines.
 */
#include "document/parse_error.hpp"

#include <fmt/core.h>

namespace velorin {

std::string ParseError::display() const {
    struct Visitor {
        std::string operator()(const SubheaderWithoutHeader&) const {
            return "subheader without an enclosing header";
        }
        std::string operator()(const Section& v) const { return v.inner.display(); }
        std::string operator()(const SectionAt& v) const {
            return fmt::format("line {}: {}", v.line, v.inner.display());
        }
        std::string operator()(const Import& v) const {
            return fmt::format("in import {}: {}", v.path,
                               v.inner ? v.inner->display() : std::string());
        }
    };
    return std::visit(Visitor{}, value_);
}

std::size_t ParseError::line() const {
    const auto* at = get_if<SectionAt>();
    return at != nullptr ? at->line : 0;
}

// The pointer leads into this error and must not outlive it. An Import gives null too, although it
// wraps another ParseError.
const AnyError* ParseError::inner() const {
    if (const auto* v = get_if<Section>()) return &v->inner;
    if (const auto* v = get_if<SectionAt>()) return &v->inner;
    return nullptr;
}

ParseError shifted(ParseError error, std::size_t base) {
    if (const auto* at = error.get_if<ParseError::SectionAt>(); at != nullptr && !at->absolute) {
        const std::size_t sum = base + at->line;
        return ParseError::section_at(sum == 0 ? 0 : sum - 1, at->inner);
    }
    return error;
}

ParseError shifted_to_file(ParseError error, std::size_t base) {
    const auto* at = error.get_if<ParseError::SectionAt>();
    if (at == nullptr || at->absolute) return error;
    // The early return above ensures that the result holds a SectionAt, so the dereference is
    // valid. It is copied before the temporary ends, and the old pointer must not be used after
    // the move.
    ParseError::SectionAt moved = *shifted(std::move(error), base).get_if<ParseError::SectionAt>();
    moved.absolute = true;
    return moved;
}

}  // namespace velorin
