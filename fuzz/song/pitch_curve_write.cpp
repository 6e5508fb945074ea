// Writes one note whose pitch curve is grown from the input (up to 3,000
// points, more than the text fuzzers' inputs hold) and reads the document back: the writer must
// neither crash nor exhaust the stack, and the note must come back with every segment. The writer
// keeps segments exact when its search finds a form the reader turns back into them, else writes
// the plain curve, so the check allows float rounding of the whole note and nothing more.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "song/track/format/track_sections.hpp"

using namespace velorin;

namespace {

// Long enough to exercise the writer's searches deep into their budget, short
// enough that the slowest curve stays well inside the fuzz timeout under the
// sanitizers with several fuzzers running side by side (10,000 points took
// 14 s there). Curves of 25,000 points and more, which once overflowed the
// stack, are covered by the writer's tests.
constexpr std::size_t kMaxPoints = 3'000;
constexpr std::size_t kHeaderBytes = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= kHeaderBytes) return 0;
    // Two bytes choose the number of points (a long curve when the top bit is
    // set, else at most a few hundred points, so that most runs stay quick),
    // two the note's length; the rest, repeated as needed, gives each point's
    // step to the right and its level.
    const std::size_t chosen = static_cast<std::size_t>(data[0] & 0x7F) << 8 | data[1];
    const std::size_t count = 2 + ((data[0] & 0x80) ? chosen % (kMaxPoints - 1) : chosen % 512);
    const float length = static_cast<float>(1 + (data[2] << 8 | data[3])) / 64.0f;
    const std::uint8_t* body = data + kHeaderBytes;
    const std::size_t body_size = size - kHeaderBytes;

    std::vector<float> steps;
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = body[i % body_size];
        steps.push_back(static_cast<float>(b & 0x0F));
        total += steps.back();
    }
    std::vector<WavePoint> points;
    float x = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = body[(i * 7 + 3) % body_size];
        if (total > 0.0f) x += steps[i] / total;
        const float level =
            static_cast<float>(static_cast<int>(b >> 3) - 16) / 4.0f + static_cast<float>(i % 3);
        points.push_back({x > 1.0f ? 1.0f : x, level, (b & 1) ? kLinear : kEase});
    }

    Note note;
    note.sound = "sine";
    note.length = length;
    note.set_pitch_curve(points);
    Layer layer;
    layer.name = "a";
    layer.notes.push_back(note);
    TrackDocument document;
    document.sections.layers.entries.push_back({"a", layer, std::nullopt});

    const auto back = parse_track(document.serialize());
    if (!back) std::abort();
    const auto& notes = back->sections.layers.entries.at(0).value.notes;
    if (notes.size() != 1 || notes[0].segments.size() != note.segments.size()) std::abort();
    const auto end_pitch = [](const Note& n) {
        double sum = n.final_change;
        for (const NoteSegment& segment : n.segments) sum += segment.change;
        return sum;
    };
    double swing = std::fabs(note.final_change);
    for (const NoteSegment& segment : note.segments) swing += std::fabs(segment.change);
    // A float sum of n terms may be off by about n rounding steps of its size.
    const double rounding = 4.0 * static_cast<double>(note.segments.size() + 1) * FLT_EPSILON;
    const double duration = note.duration(), written = notes[0].duration();
    if (std::fabs(written - duration) > rounding * duration) std::abort();
    if (std::fabs(end_pitch(notes[0]) - end_pitch(note)) > rounding * (1.0 + swing)) std::abort();
    return 0;
}
