/*
 * Converts a note's pitch trajectory between stored segments and curve points, and applies
 * placement overrides to it. Points hold absolute offsets at fractions of the note, while segments
 * hold relative changes over beats, so both directions depend on the total duration. The ramp
 * builders supply point lists in the same form.
 */
#include "song/model/note.hpp"

namespace velorin {

float Note::duration() const {
    float total = length;
    for (const NoteSegment& segment : segments) total += segment.length;
    return total;
}

void Note::set_pitch_curve(std::span<const WavePoint> points) {
    // Taken before any field is rewritten, as the fractions below refer to the old total.
    const float total = duration();
    std::vector<NoteSegment> built;
    if (!points.empty()) {
        const WavePoint& first = points.front();
        // A zero-length segment stores a starting offset as a jump, which pitch_curve() turns back
        // into the first point.
        if (first.y != 0.0f) built.push_back({first.y, 0.0f, kLinear});
        if (first.x > 0.0f) built.push_back({0.0f, first.x * total, kEase});
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            built.push_back({points[k + 1].y - points[k].y, (points[k + 1].x - points[k].x) * total,
                             points[k].curve});
        }
        // Points that stop early hold their last offset to the end. On 4 beats, (0, 0) and (0.5,
        // 2) give a change of 2 over 2 beats, then 0 over 2 beats.
        const float tail = total - points.back().x * total;
        if (tail > 0.0f) built.push_back({0.0f, tail, kEase});
    }
    if (built.empty()) {
        segments.clear();
        length = total;
        final_change = 0.0f;
        final_curve = kEase;
        return;
    }
    // The last piece goes into the note's own fields, so duration() still adds up to the total,
    // apart from rounding.
    const NoteSegment last = built.back();
    built.pop_back();
    segments = std::move(built);
    length = last.length;
    final_change = last.change;
    final_curve = last.curve;
}

void Note::set_duration(float total) {
    const float old = duration();
    // Segments of 1 and 3 beats set to 8 become 2 and 6. Without a positive old length there is no
    // proportion to keep, so the final segment takes the whole total.
    if (old > 0.0f) {
        const float factor = total / old;
        for (NoteSegment& segment : segments) segment.length *= factor;
        length *= factor;
    } else {
        length = total;
    }
}

void Note::apply_override(const NoteOverride& change) {
    if (change.pitch) pitch = *change.pitch;
    if (change.start) start = *change.start;
    // The duration is set before the curves so that they are laid over the new length. An explicit
    // pitch curve comes last and replaces a glide given with it; a glide of 0 flattens the pitch.
    if (change.duration) set_duration(*change.duration);
    if (change.glide) set_pitch_curve(ramp_curve(*change.glide));
    if (change.volume) volume = *change.volume;
    if (change.text) text = *change.text;
    if (change.pitch_curve) set_pitch_curve(*change.pitch_curve);
}

std::vector<WavePoint> Note::pitch_curve() const {
    if (segments.empty() && final_change == 0.0f) return {};
    std::vector<NoteSegment> all = segments;
    all.push_back({final_change, length, final_curve});
    const float total = duration();
    std::size_t i = 0;
    float y = 0.0f;
    // A leading segment of zero length is a jump to the first point's offset.
    if (all.size() > 1 && all[0].length == 0.0f) {
        y = all[0].change;
        i = 1;
    }
    std::vector<WavePoint> points{{0.0f, y, kEase}};
    float position = 0.0f;
    for (; i < all.size(); ++i) {
        // A span's curve belongs to the point that opens it, so it is written before the closing
        // point is added.
        points.back().curve = all[i].curve;
        position += all[i].length;
        y += all[i].change;
        const float x = total > 0.0f ? position / total : 0.0f;
        points.push_back({x, y, kLinear});
    }
    // Removes rounding error from the summed position, and gives a zero-length note an end at 1
    // too.
    points.back().x = 1.0f;
    return points;
}

namespace {
template <typename Instance>
const NoteOverride* find_override(const Instance& instance, std::uint32_t index) {
    // With duplicate indices the first override wins. The pointer refers into the instance's own
    // list.
    for (const NoteOverride& change : instance.overrides) {
        if (change.index == index) return &change;
    }
    return nullptr;
}
}  // namespace

const NoteOverride* MotifInstance::override_for(std::uint32_t index) const {
    return find_override(*this, index);
}

const NoteOverride* SubtrackInstance::override_for(std::uint32_t index) const {
    return find_override(*this, index);
}

std::vector<WavePoint> ramp_curve(float offset, Curve curve) {
    if (offset == 0.0f) return {};
    return {{0.0f, 0.0f, curve}, {1.0f, offset, kLinear}};
}

std::vector<WavePoint> volume_ramp(float target, Curve curve) {
    if (target == 1.0f) return {};
    return {{0.0f, 1.0f, curve}, {1.0f, target, kLinear}};
}

}  // namespace velorin
