/*
 * Writes a note as one line of options, followed by indented curve lines where the short form
 * cannot hold a curve. Each curve is first tried as a two-point ramp, and the result decides which
 * of the two forms is used, so a curve is written once. Options at their default are left out.
 */
#include "song/track/multisong/note_writer.hpp"

#include "song/track/multisong/points.hpp"
#include "song/track/multisong/values.hpp"

namespace velorin::multisong {

namespace {

// Ease is the default curve, so it gets no word; other curves bring their own leading space.
std::string curve_suffix(Curve curve) {
    if (curve == kEase) return {};
    return " " + std::string(curve_name(curve));
}

// The (offset-or-target, curve) of a two-point ramp starting at (0, start).
std::optional<std::pair<float, Curve>> as_ramp(const std::vector<WavePoint>& points, float start) {
    // The comparisons are exact, because the short form stores just the end value and the first
    // point's curve. With start 1, the points (0, 1, ease) and (1, 0.5, linear) give {0.5, ease}.
    // An end equal to the start, or a last point that is not linear, is no ramp and keeps its full
    // point list.
    if (points.size() != 2) return std::nullopt;
    if (points[0].x != 0.0f || points[0].y != start) return std::nullopt;
    if (points[1].x != 1.0f || points[1].curve != kLinear || points[1].y == start) return std::nullopt;
    return std::pair{points[1].y, points[0].curve};
}

std::string points_text(const std::vector<WavePoint>& points) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) out += ", ";
        out += point_text(points[i]);
    }
    return out;
}

std::string offsets_text(const std::vector<float>& offsets) {
    std::string out;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (i) out += " ";
        out += float_text(offsets[i]);
    }
    return out;
}

}  // namespace

void write_note(std::string& out, const Note& note, bool with_sound) {
    if (with_sound) out += note.sound + " ";
    out += float_text(note.start) + " " + float_text(note.pitch) + " " + float_text(note.duration());
    if (note.text) out += " \"" + *note.text + "\"";
    const std::vector<WavePoint> pitch_points = note.pitch_curve();
    // Pitch points are offsets from the note's pitch, so a glide starts at 0; the volume ramp
    // below starts at 1.
    const auto glide = as_ramp(pitch_points, 0.0f);
    if (glide) out += " glide " + float_text(glide->first) + curve_suffix(glide->second);
    if (note.volume != 1.0f) out += " volume " + float_text(note.volume);
    const auto ramp = as_ramp(note.volume_curve, 1.0f);
    if (ramp) out += " vol-ramp " + float_text(ramp->first) + curve_suffix(ramp->second);
    if (note.clip) {
        out += " clip " + float_text(note.clip->start);
        if (note.clip->end) out += " " + float_text(*note.clip->end);
    }
    if (note.arpeggio && !note.arpeggio->empty()) {
        out += " arpeggio " + offsets_text(note.arpeggio->offsets) + " rate " + float_text(note.arpeggio->rate);
    }
    if (!note.chord.empty()) out += " chord " + offsets_text(note.chord);
    if (note.repeat > 1) out += " repeat " + std::to_string(note.repeat);
    out += '\n';
    // An empty glide with points present means the curve did not fit the short form above.
    if (!glide && !pitch_points.empty()) out += "  pitch " + points_text(pitch_points) + "\n";
    if (!ramp && !note.volume_curve.empty()) out += "  volume " + points_text(note.volume_curve) + "\n";
}

}  // namespace velorin::multisong
