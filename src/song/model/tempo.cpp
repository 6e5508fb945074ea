/*
 * Converts between beats, seconds and bpm by integrating 60/bpm over beats. A Tempo holds either
 * one ramp, solved in closed form, or a list of segments built by from_points, where a lookup
 * finds the segment and the segment's own formula does the rest. Each segment stores the time
 * summed over those before it, so they have to be built in beat order. SongTempo::resolve turns
 * the stated tempo into such a Tempo, applying an override first.
 */
#include "song/model/tempo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorin {

namespace {

// Serves as the lower bound for a ramp's bpm and length, which are divisors below, and as the
// difference under which two tempos count as equal.
constexpr double kEpsilon = 1.1920928955078125e-7;  // float epsilon
// Has to stay even, because Simpson's rule takes the intervals in pairs.
constexpr int kSimpsonIntervals = 32;
// Each step halves the search range, so 48 steps narrow a 16-beat span to about 6e-14 beats.
constexpr int kBisectionSteps = 48;

// max(value, floor), with NaN counting as the floor.
double floored(double value, double floor) {
    return value > floor ? value : floor;
}

}  // namespace

// ---- Segment ---------------------------------------------------------------

double Segment::bpm_into(double beats) const {
    // The closing segment has infinite length, which is fine because a constant segment never
    // computes b / length.
    const double b = std::clamp(beats, 0.0, length);
    switch (kind) {
        case SegmentKind::Constant:
            return start_bpm;
        case SegmentKind::Linear:
            return start_bpm + (end_bpm - start_bpm) * (b / length);
        case SegmentKind::Curved:
            return start_bpm + (end_bpm - start_bpm) * curve.shape(static_cast<float>(b / length));
    }
    return start_bpm;
}

double Segment::seconds_into(double beats) const {
    const double b = std::clamp(beats, 0.0, length);
    switch (kind) {
        case SegmentKind::Constant:
            return 60.0 * b / start_bpm;
        case SegmentKind::Linear: {
            const double f = (end_bpm - start_bpm) / length;
            // Integral of 60 / (start_bpm + f·x). From 60 to 120 bpm over 4 beats, f is 15 and the
            // whole span lasts 4·ln 2, about 2.77 s. Dividing by f requires the two tempos to
            // differ, so from_points makes near-equal spans Constant.
            return (60.0 / f) * std::log1p(b * f / start_bpm);
        }
        case SegmentKind::Curved: {
            // Simpson's rule over 60/bpm(x).
            const double h = b / kSimpsonIntervals;
            double sum = 60.0 / bpm_into(0.0) + 60.0 / bpm_into(b);
            for (int i = 1; i < kSimpsonIntervals; ++i) {
                // Simpson weights run 1, 4, 2, 4, ..., 4, 1; the two end points were already added
                // with weight 1.
                sum += (i % 2 == 1 ? 4.0 : 2.0) * 60.0 / bpm_into(h * i);
            }
            return sum * h / 3.0;
        }
    }
    return 0.0;
}

// Inverse of seconds_into; a time past the segment's end gives its full length.
double Segment::beats_into(double seconds) const {
    const double t = std::max(seconds, 0.0);
    switch (kind) {
        case SegmentKind::Constant:
            return std::min(length, t * start_bpm / 60.0);
        case SegmentKind::Linear: {
            const double f = (end_bpm - start_bpm) / length;
            // Solves the logarithm in seconds_into for beats: with 60 to 120 bpm over 4 beats,
            // 2.77 s gives 4·(e^0.693 - 1), which is 4 beats again.
            return std::min(length, (start_bpm / f) * std::expm1(t * f / 60.0));
        }
        case SegmentKind::Curved: {
            double low = 0.0;
            double high = length;
            // The curved integral has no closed inverse here, so the beat is found by bisection.
            // This relies on seconds_into rising with the beat.
            for (int i = 0; i < kBisectionSteps; ++i) {
                const double mid = 0.5 * (low + high);
                if (seconds_into(mid) < t) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
            return 0.5 * (low + high);
        }
    }
    return 0.0;
}

// ---- Tempo -----------------------------------------------------------------

Tempo::Tempo() : shape_(Ramp{120.0, 1.0, kEpsilon}) {}

Tempo Tempo::ramp(double start_bpm, double ratio, double length) {
    Tempo tempo;
    tempo.shape_ =
        Ramp{floored(start_bpm, kEpsilon), floored(ratio, 0.001), floored(length, kEpsilon)};
    return tempo;
}

// Points are expected in beat order. The result always ends in a constant segment without end, so
// a segment list is never empty and the lookups may use front() and back().
Tempo Tempo::from_points(std::span<const WavePoint> points, double length) {
    if (points.empty()) return ramp(120.0, 1.0, length);
    std::vector<WavePoint> p(points.begin(), points.end());
    for (WavePoint& point : p) {
        // Beats below 0 move to 0 and tempos below 1 bpm rise to 1, NaN included, so no segment
        // divides by a zero tempo.
        point.x = static_cast<float>(floored(point.x, 0.0));
        point.y = static_cast<float>(floored(point.y, 1.0));
    }
    std::vector<Segment> segments;
    double time = 0.0;
    double beat = 0.0;
    // Fills in start_time from the running total, replacing the 0.0 that callers pass, then moves
    // time and beat to the segment's end.
    auto push = [&](Segment segment) {
        segment.start_time = time;
        time += segment.duration();
        beat = segment.start_beat + segment.length;
        segments.push_back(segment);
    };
    // When the first point lies after beat 0, its tempo also holds from beat 0 up to it.
    if (p.front().x > 0.0f) {
        push({0.0, p.front().x, 0.0, p.front().y, p.front().y, SegmentKind::Constant, kEase});
    }
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const WavePoint& a = p[i];
        const WavePoint& b = p[i + 1];
        const double width = static_cast<double>(b.x) - a.x;
        // Two points on the same beat make an instant jump: with 100 and 140 bpm both at beat 4,
        // the empty span is dropped and the next one starts at 140.
        if (!(width > 0.0) || b.x < beat) continue;
        Segment segment{a.x, width, 0.0, a.y, b.y, SegmentKind::Constant, a.curve};
        // A span that never ends (an infinite beat) keeps its first tempo.
        if (std::abs(static_cast<double>(b.y) - a.y) < kEpsilon || std::isinf(width)) {
            segment.end_bpm = a.y;
        } else {
            segment.kind = a.curve == kLinear ? SegmentKind::Linear : SegmentKind::Curved;
        }
        push(segment);
    }
    const double bpm = p.back().y;
    const double tail_start = std::max(beat, static_cast<double>(p.back().x));
    segments.push_back({tail_start, std::numeric_limits<double>::infinity(), time, bpm, bpm,
                        SegmentKind::Constant, kEase});
    Tempo tempo;
    tempo.shape_ = std::move(segments);
    return tempo;
}

std::span<const Segment> Tempo::segments() const {
    if (const auto* list = std::get_if<std::vector<Segment>>(&shape_)) return *list;
    return {};
}

namespace {

// Before beat 0 and past the ramp's end the tempo holds its start and end.
double ramp_seconds(const Tempo::Ramp& r, double beat) {
    const double c = r.ratio - 1.0;
    // The closed form divides by c, so a nearly flat ramp is treated as constant. ramp_beat uses
    // the same threshold, which keeps the two functions inverse to each other.
    if (std::abs(c) < 0.0001 || beat <= 0.0) return 60.0 * beat / r.start_bpm;
    const double b = std::min(beat, r.length);
    // From 120 bpm with ratio 2 over 8 beats this gives 4·ln 2, about 2.77 s, against 4 s at a
    // steady 120.
    const double inside = (60.0 * r.length / (r.start_bpm * c)) * std::log1p(c * b / r.length);
    if (beat <= r.length) return inside;
    return inside + 60.0 * (beat - r.length) / (r.start_bpm * r.ratio);
}

double ramp_beat(const Tempo::Ramp& r, double seconds) {
    const double c = r.ratio - 1.0;
    if (seconds <= 0.0 || std::abs(c) < 0.0001) return seconds * r.start_bpm / 60.0;
    const double end_time = ramp_seconds(r, r.length);
    if (seconds > end_time) return r.length + (seconds - end_time) * r.start_bpm * r.ratio / 60.0;
    // x is the beat count at an unchanged start tempo; the next line bends it to the ramp. In the
    // 8-beat example 2.77 s makes x about 5.55, and 8·(e^0.693 - 1) gives 8 beats.
    const double x = seconds * r.start_bpm / 60.0;
    return (r.length / c) * std::expm1(x * c / r.length);
}

// The last segment whose start (by `key`) is at or before `value`.
template <typename Key>
const Segment& segment_at(std::span<const Segment> segments, double value, Key key) {
    // Needs a non-empty list sorted by key. upper_bound finds the first start after value, so a
    // value exactly on a boundary belongs to the later segment.
    auto it = std::upper_bound(segments.begin(), segments.end(), value,
                               [&](double v, const Segment& s) { return v < key(s); });
    if (it == segments.begin()) return segments.front();
    return *(it - 1);
}

}  // namespace

double Tempo::seconds_at(double beat) const {
    if (const auto* r = as_ramp()) return ramp_seconds(*r, beat);
    const auto list = segments();
    // Negative beats run on at the first tempo, so beat -2 at 120 bpm is -1 s. NaN gives 0.
    if (!(beat > 0.0)) return beat < 0.0 ? 60.0 * beat / list.front().start_bpm : 0.0;
    const Segment& s = segment_at(list, beat, [](const Segment& x) { return x.start_beat; });
    return s.start_time + s.seconds_into(beat - s.start_beat);
}

double Tempo::beat_at(double seconds) const {
    if (const auto* r = as_ramp()) return ramp_beat(*r, seconds);
    const auto list = segments();
    if (!(seconds > 0.0)) return seconds < 0.0 ? seconds * list.front().start_bpm / 60.0 : 0.0;
    const Segment& s = segment_at(list, seconds, [](const Segment& x) { return x.start_time; });
    return s.start_beat + s.beats_into(seconds - s.start_time);
}

double Tempo::bpm_at(double beat) const {
    if (const auto* r = as_ramp()) {
        const double b = std::clamp(beat, 0.0, r->length);
        return r->start_bpm * (1.0 + (r->ratio - 1.0) * b / r->length);
    }
    const auto list = segments();
    const Segment& s = segment_at(list, beat, [](const Segment& x) { return x.start_beat; });
    return s.bpm_into(beat - s.start_beat);
}

double Tempo::end_bpm() const {
    if (const auto* r = as_ramp()) return r->start_bpm * r->ratio;
    return segments().back().end_bpm;
}

// ---- SongTempo -------------------------------------------------------------

float SongTempo::start_bpm() const {
    if (const auto* ramp = std::get_if<TempoRamp>(&value)) return ramp->start_bpm;
    const auto& points = std::get<std::vector<WavePoint>>(value);
    return points.empty() ? 120.0f : points.front().y;
}

Tempo SongTempo::resolve(std::optional<float> override_bpm, float length) const {
    if (const auto* ramp = std::get_if<TempoRamp>(&value)) {
        const double start = floored(override_bpm ? *override_bpm : ramp->start_bpm, 1.0);
        // The ramp keeps its proportion under an override: 100 to 150 bpm started at 80 ends at
        // 120. A stated start of 0 has no ratio and is taken as constant.
        const double ratio =
            ramp->start_bpm == 0.0f ? 1.0 : floored(double(ramp->end_bpm) / ramp->start_bpm, 0.001);
        return Tempo::ramp(start, ratio, length);
    }
    std::vector<WavePoint> points = std::get<std::vector<WavePoint>>(value);
    if (override_bpm && !points.empty()) {
        // Reads the tempo from the resolved map, not from the first point, because with several
        // points on beat 0 the last of them sets the tempo there.
        const double at_zero = floored(Tempo::from_points(points, length).bpm_at(0.0), 1.0);
        // A map that starts at 100 bpm and is overridden to 50 has all its tempos halved.
        const double factor = *override_bpm / at_zero;
        for (WavePoint& point : points) point.y = static_cast<float>(point.y * factor);
    }
    return Tempo::from_points(points, length);
}

}  // namespace velorin
