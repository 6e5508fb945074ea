/*
 * Reads a motif body line by line into notes and writes them back. An unindented line starts a
 * note, and an indented 'pitch' or 'volume' line refines the note read just before it, so the
 * order of lines carries meaning. The first bad line ends the read and is reported with its
 * one-based number.
 */
#include "song/track/multisong/motif.hpp"

#include "song/track/format/codecs.hpp"
#include "song/track/format/note_reader.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/serialize/writer.hpp"

namespace velorin {

std::string MotifBodyError::display() const {
    switch (kind) {
        case Kind::NonCurveIndent:
            return "indented motif line must be a 'pitch'/'volume' curve";
        case Kind::CurveWithoutNote:
            return "indented curve without a preceding motif note";
    }
    return {};
}

std::expected<Motif, ParseError> SectionCodec<Motif>::parse(const Lines& lines) {
    Motif motif;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        // Indentation has to be judged on the raw line, because trimming removed it from the view.
        // The blank check above guarantees that raw has a first character.
        const bool indented = raw.front() == ' ' || raw.front() == '\t';
        if (indented) {
            if (!track::is_note_curve(line)) {
                return std::unexpected(track::at_line(
                    i + 1, MotifBodyError{MotifBodyError::Kind::NonCurveIndent}.display()));
            }
            if (motif.notes.empty()) {
                return std::unexpected(track::at_line(
                    i + 1, MotifBodyError{MotifBodyError::Kind::CurveWithoutNote}.display()));
            }
            // The curve is written into the last note in place, so several indented lines can
            // follow one note.
            if (auto curve = track::read_note_curve(motif.notes.back(), line); !curve) {
                return std::unexpected(track::at_line(i + 1, std::move(curve.error())));
            }
            continue;
        }
        auto note = track::read_note_body(line, "motif note");
        if (!note) return std::unexpected(track::at_line(i + 1, std::move(note.error())));
        motif.notes.push_back(std::move(*note));
    }
    return motif;
}

void SectionCodec<Motif>::serialize(std::string& out, const Motif& motif) {
    write_motif_notes(out, motif.notes);
}

}  // namespace velorin
