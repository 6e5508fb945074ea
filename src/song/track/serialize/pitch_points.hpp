#pragma once
// The pitch-curve line of a note, chosen so that reading it back rebuilds
// the very same trajectory.
#include <vector>

#include "song/model/note.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

struct WrittenPitchCurve {
    std::vector<WavePoint> points;  // for the indented "pitch" line
    float duration = 0.0f;          // for the note line
};

// The reader turns points into segment lengths as (x(k+1) - x(k)) * D in
// 32-bit floats, so the plain fractions of the note's length rarely give the
// stored lengths back bit for bit. This searches, a few float steps around
// each fraction, for points and a duration that the reader turns into exactly
// the note's segments, checks the result with `Note::set_pitch_curve`, and
// falls back to `Note::pitch_curve` and `Note::duration` when no exact form is
// found.
WrittenPitchCurve pitch_curve_for_writing(const Note& note);

}  // namespace velorin
