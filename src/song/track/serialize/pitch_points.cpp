#include "song/track/serialize/pitch_points.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "song/track/serialize/number.hpp"

namespace velorin {
namespace {

constexpr int kSearchSteps = 64;           // float steps tried on each side of an estimate
constexpr std::size_t kMaxCandidates = 4;  // values kept per point
// Search steps per note at most, per pass: the search stays linear in the
// note's segments.
constexpr std::size_t kBaseBudget = 256;
constexpr std::size_t kBudgetPerSegment = 16;
// Float steps tried around the note's duration: the duration the points
// were made for is the stored sum of the segments up to its rounding.
constexpr std::size_t kMinDurationSteps = 8;
constexpr std::size_t kMaxDurationSteps = 512;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// What the reader computes for the span between two points.
float span_length(float from, float to, float total) {
    return (to - from) * total;
}

// How one pass of the search picks the values to try for a point.
enum class Pick {
    Nearest,   // only the value nearest the estimate: enough almost always
    Near,      // a few values nearest the estimate
    Shortest,  // a few values with the shortest decimal text, which finds the
               // numbers a person wrote (0.4 rather than 0.40000004)
};

// Moves a float by one step towards +inf or -inf.
float step_up(float v) {
    return std::nextafter(v, kInfinity);
}
float step_down(float v) {
    return std::nextafter(v, -kInfinity);
}

struct Search {
    Pick pick = Pick::Nearest;
    std::size_t budget = 0;

    // Values within kSearchSteps float steps of `estimate` (and inside
    // low..high) that pass `fits`, best first.
    template <class Fits>
    std::vector<float> candidates(float estimate, float low, float high, Fits fits) const {
        std::vector<float> found;
        const std::size_t wanted = pick == Pick::Nearest ? 1
                                   : pick == Pick::Near  ? kMaxCandidates
                                                         : std::numeric_limits<std::size_t>::max();
        if (estimate >= low && estimate <= high && fits(estimate)) found.push_back(estimate);
        float down = estimate, up = estimate;
        for (int i = 0; i < kSearchSteps && found.size() < wanted; ++i) {
            down = step_down(down);
            up = step_up(up);
            if (down >= low && down <= high && fits(down)) found.push_back(down);
            if (up >= low && up <= high && fits(up)) found.push_back(up);
        }
        if (found.size() > wanted) found.resize(wanted);
        if (pick == Pick::Shortest) {
            std::stable_sort(found.begin(), found.end(), [](float a, float b) {
                return trim_float(a).size() < trim_float(b).size();
            });
            if (found.size() > kMaxCandidates) found.resize(kMaxCandidates);
        }
        return found;
    }

    // Positions x in from..1 for which the span from `from` gets exactly `length`.
    std::vector<float> positions(float from, float length, float total) const {
        const double estimate =
            total == 0.0f ? from : static_cast<double>(from) + static_cast<double>(length) / total;
        const auto x =
            static_cast<float>(std::fmin(1.0, std::fmax(static_cast<double>(from), estimate)));
        return candidates(x, from, 1.0f,
                          [&](float to) { return span_length(from, to, total) == length; });
    }

    // Levels y whose difference from `from` is exactly `change`.
    std::vector<float> levels(float from, float change) const {
        return candidates(from + change, -kInfinity, kInfinity,
                          [&](float y) { return y - from == change; });
    }
};

// A depth-first search over one value per step, in the order a recursive
// search would try them, on an explicit stack: a curve of tens of thousands
// of points must not exhaust the thread's stack. At each step `leaf` says
// whether the search is complete (true: found, false: a dead end) or returns
// nothing when more steps follow; `choices` gives the values to try for the
// next step, or nothing when the budget is spent; `take` and `undo` add and
// remove a value. On success the taken values are left in place.
template <class Leaf, class Choices, class Take, class Undo>
bool depth_first(Leaf leaf, Choices choices, Take take, Undo undo) {
    struct Step {
        std::vector<float> values;
        std::size_t next = 0;
        bool taken = false;  // values[next - 1] is taken
    };
    std::vector<Step> steps;
    bool entering = true;  // a new step starts at the current state
    for (;;) {
        if (entering) {
            entering = false;
            if (const std::optional<bool> done = leaf()) {
                if (*done) return true;
            } else if (std::optional<std::vector<float>> values = choices()) {
                steps.push_back({std::move(*values)});
            }
        }
        if (steps.empty()) return false;
        Step& step = steps.back();
        if (step.taken) {
            undo();
            step.taken = false;
        }
        if (step.next < step.values.size()) {
            take(step.values[step.next++]);
            step.taken = true;
            entering = true;
        } else {
            steps.pop_back();
        }
    }
}

// The y of each point: point k sits at the sum of the changes before it,
// each difference exactly the segment's change. A level that fits its own
// change may leave the next one unreachable, so the search backs up.
std::optional<std::vector<float>> levels_of(const std::vector<NoteSegment>& all, Search& search) {
    std::vector<float> levels{0.0f};
    const bool found = depth_first(
        [&]() -> std::optional<bool> {
            if (levels.size() > all.size()) return true;
            return std::nullopt;
        },
        [&]() -> std::optional<std::vector<float>> {
            if (search.budget == 0) return std::nullopt;
            --search.budget;
            return search.levels(levels.back(), all[levels.size() - 1].change);
        },
        [&](float y) { levels.push_back(y); }, [&] { levels.pop_back(); });
    if (!found) return std::nullopt;
    return levels;
}

bool rebuilds(const Note& note, const std::vector<WavePoint>& points, float total) {
    Note copy = note;
    copy.segments.clear();
    copy.length = total;
    copy.final_change = 0.0f;
    copy.final_curve = kEase;
    copy.set_pitch_curve(points);
    return copy.segments == note.segments && copy.length == note.length &&
           copy.final_change == note.final_change && copy.final_curve == note.final_curve;
}

// Points (0, 0), then one point per segment: every segment becomes the span
// between two points. The last segment is either a span ending at x = 1 or,
// when it is flat with the default shape, the tail the reader adds after the
// last point.
std::optional<std::vector<WavePoint>> exact_points(const Note& note,
                                                   const std::vector<NoteSegment>& all,
                                                   const std::vector<float>& levels, float total,
                                                   bool tail, Search& search) {
    const std::size_t m = all.size();
    const std::size_t spans = tail ? m - 1 : m;  // spans between points, one point after each
    std::vector<WavePoint> points{{0.0f, 0.0f, all[0].curve}};
    // Depth-first over the candidate positions of each point: a position that
    // fits its own span may leave the next span unreachable.
    const bool found = depth_first(
        [&]() -> std::optional<bool> {
            if (points.size() <= spans) return std::nullopt;
            if (tail) {
                const float rest = total - points.back().x * total;
                if (!(rest > 0.0f) || rest != all[m - 1].length) return false;
            }
            return rebuilds(note, points, total);
        },
        [&]() -> std::optional<std::vector<float>> {
            if (search.budget == 0) return std::nullopt;
            --search.budget;
            const std::size_t k = points.size();
            std::vector<float> xs;
            if (k == spans && !tail) {
                // The last span ends the note: its point sits at exactly 1.
                if (span_length(points.back().x, 1.0f, total) == all[k - 1].length)
                    xs.push_back(1.0f);
            } else {
                xs = search.positions(points.back().x, all[k - 1].length, total);
            }
            return xs;
        },
        [&](float x) {
            const std::size_t k = points.size();
            points.push_back({x, levels[k], k < m ? all[k].curve : kEase});
        },
        [&] { points.pop_back(); });
    if (!found) return std::nullopt;
    points.back().curve = kEase;  // shapes nothing
    return points;
}

std::optional<WrittenPitchCurve> search_pass(const Note& note, const std::vector<NoteSegment>& all,
                                             float duration, Pick pick) {
    Search search{pick, kBaseBudget + kBudgetPerSegment * all.size()};
    const auto levels = levels_of(all, search);
    if (!levels) return std::nullopt;
    const bool flat_end =
        note.final_change == 0.0f && note.final_curve == kEase && note.length > 0.0f;
    const std::size_t steps = std::min(kMaxDurationSteps, kMinDurationSteps + 2 * all.size());
    // The duration itself, then one float step up and down at a time.
    float up = duration, down = duration;
    for (std::size_t step = 0; step <= steps && search.budget > 0; ++step) {
        for (int side = 0; side < (step == 0 ? 1 : 2); ++side) {
            const float total = side == 0 ? up : down;
            if (flat_end) {
                if (auto points = exact_points(note, all, *levels, total, true, search)) {
                    return WrittenPitchCurve{std::move(*points), total};
                }
            }
            if (auto points = exact_points(note, all, *levels, total, false, search)) {
                return WrittenPitchCurve{std::move(*points), total};
            }
        }
        up = step_up(up);
        down = step_down(down);
    }
    return std::nullopt;
}

}  // namespace

WrittenPitchCurve pitch_curve_for_writing(const Note& note) {
    std::vector<NoteSegment> all = note.segments;
    all.push_back({note.final_change, note.length, note.final_curve});
    const float duration = note.duration();
    if (all.size() >= 2 && std::isfinite(duration)) {
        for (const Pick pick : {Pick::Nearest, Pick::Near, Pick::Shortest}) {
            if (auto written = search_pass(note, all, duration, pick)) return std::move(*written);
        }
    }
    return {note.pitch_curve(), duration};
}

}  // namespace velorin
