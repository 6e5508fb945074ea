/*
 * Writes notes and placement overrides as track text, appending to the caller's string. A note
 * starts with its fixed fields, followed by the options that differ from their defaults in a fixed
 * order. Pitch and volume shapes go inline when a short form can hold them, and otherwise on
 * indented lines below. The small predicates make that choice, so the two forms of one shape are
 * not both written.
 */
#include "song/track/serialize/note_line.hpp"

#include "song/track/serialize/number.hpp"
#include "song/track/serialize/pitch_points.hpp"

namespace velorin {
namespace {

// A trajectory that `glide {offset} {curve}` reads back exactly: one segment
// over the whole note.
bool is_glide(const Note& note) {
    return note.segments.empty() && note.final_change != 0.0f;
}

// `vol-ramp` stores only the end level and the first point's curve. Everything it leaves out must
// therefore have the value tested here, or it would be lost; other curves get their own line.
// Points (0, 1) and (1, 0.5 linear) become "vol-ramp 0.5".
bool is_volume_ramp(const Note& note) {
    const auto& v = note.volume_curve;
    return v.size() == 2 && v[0].x == 0.0f && v[0].y == 1.0f && v[1].x == 1.0f &&
           v[1].curve == kLinear && v[1].y != 1.0f;
}

// With segments present, `final_change` belongs to the pitch line, and `is_glide` is false for the
// same note.
bool has_pitch_curve(const Note& note) {
    return !note.segments.empty();
}

}  // namespace

void write_note(std::string& out, const Note& note, bool with_sound) {
    if (with_sound) {
        out += note.sound;
        out += ' ';
    }
    append_float(out, note.start);
    out += ' ';
    append_float(out, note.pitch);
    out += ' ';
    // A pitch curve fixes the duration written with it.
    const bool curved = has_pitch_curve(note);
    // The points are fractions of the duration, and the search behind them may settle on a
    // slightly different duration than the note's own. Write both from this one result.
    const WrittenPitchCurve curve =
        curved ? pitch_curve_for_writing(note) : WrittenPitchCurve{{}, note.duration()};
    append_float(out, curve.duration);
    if (note.text) {
        out += " \"";
        out += *note.text;
        out += '"';
    }
    if (is_glide(note)) {
        out += " glide ";
        append_float(out, note.final_change);
        out += curve_suffix(note.final_curve);
    }
    if (note.volume != 1.0f) {
        out += " volume ";
        append_float(out, note.volume);
    }
    if (note.pan != 0.0f) {
        out += " pan ";
        append_float(out, note.pan);
    }
    if (is_volume_ramp(note)) {
        out += " vol-ramp ";
        append_float(out, note.volume_curve[1].y);
        out += curve_suffix(note.volume_curve[0].curve);
    }
    if (note.clip) {
        out += " clip ";
        append_float(out, note.clip->start);
        if (note.clip->end) {
            out += ' ';
            append_float(out, *note.clip->end);
        }
    }
    if (note.arpeggio) {
        out += " arpeggio ";
        append_floats(out, note.arpeggio->offsets);
        out += " rate ";
        append_float(out, note.arpeggio->rate);
    }
    if (!note.chord.empty()) {
        out += " chord ";
        append_floats(out, note.chord);
    }
    // The repeat count stays on the note line: the curve lines below hold
    // nothing but points.
    if (note.repeat != 1) {
        out += " repeat ";
        append_uint(out, note.repeat);
    }
    out += '\n';
    if (curved) {
        out += "  pitch ";
        append_points(out, curve.points);
        out += '\n';
    }
    // The exact opposite of the `vol-ramp` test above for a curve that is not empty; change both
    // together.
    if (!note.volume_curve.empty() && !is_volume_ramp(note)) {
        out += "  volume ";
        append_points(out, note.volume_curve);
        out += '\n';
    }
}

// Adds no line feed. A field is written when it holds a value, even 0, so an override to "volume
// 0" is kept apart from no override.
void append_override(std::string& out, const NoteOverride& change) {
    out += "note ";
    append_uint(out, change.index);
    const auto field = [&](const char* name, const std::optional<float>& value) {
        if (!value) return;
        out += ' ';
        out += name;
        out += ' ';
        append_float(out, *value);
    };
    field("pitch", change.pitch);
    field("start", change.start);
    field("duration", change.duration);
    field("glide", change.glide);
    field("volume", change.volume);
    if (change.skip) out += " skip";
    if (change.text) {
        out += " text \"";
        out += *change.text;
        out += '"';
    }
    if (change.pitch_curve) {
        out += " pitch-curve ";
        append_points(out, *change.pitch_curve);
    }
}

}  // namespace velorin
