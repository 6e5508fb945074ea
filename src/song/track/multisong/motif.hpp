#pragma once
// An entry of `Motifs`: a phrase of notes without a sound; the sound is given
// where a layer places the motif.
#include <expected>
#include <string>
#include <vector>

#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/text.hpp"
#include "song/note/note.hpp"

namespace velorin {

// A structure error of a motif body.
struct MotifBodyError {
    enum class Kind { NonCurveIndent, CurveWithoutNote };
    Kind kind = Kind::NonCurveIndent;

    // "indented motif line must be a 'pitch'/'volume' curve" or
    // "indented curve without a preceding motif note".
    std::string display() const;
    bool operator==(const MotifBodyError&) const = default;
};

struct Motif {
    // In written order; each note's sound is empty.
    std::vector<Note> notes;

    static std::expected<Motif, ParseError> parse(const Lines& lines);
    void serialize(std::string& out) const;
    void rename_references(const RenameMap&) {}
    bool operator==(const Motif&) const = default;
};

}  // namespace velorin
