/*
 * Works out what a channel's volume, expression and pan make of one note. The values in effect at
 * the note's start give its gain and pan. Volume and expression changes under the note are then
 * merged into one list of gains and written as a stepped curve relative to the note's gain, while
 * pan is read once and stays fixed. The binary searches rely on the controller lists being in tick
 * order.
 */
#include "song/track/midi/controllers.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace velorin {

namespace {

// The value in effect at `tick`: the last step at or before it, else `fallback`.
std::uint8_t value_at(std::span<const ControlStep> steps, std::uint64_t tick,
                      std::uint8_t fallback) {
    // Of several steps at the same tick the last in the list wins, because the search lands just
    // past all of them.
    const auto after =
        std::upper_bound(steps.begin(), steps.end(), tick,
                         [](std::uint64_t t, const ControlStep& s) { return t < s.tick; });
    return after == steps.begin() ? fallback : std::prev(after)->value;
}

// The steps strictly after `start` and before `end`.
std::span<const ControlStep> inside(std::span<const ControlStep> steps, std::uint64_t start,
                                    std::uint64_t end) {
    // An end at or before the start gives an empty span, so note_controls returns before it
    // subtracts start from end.
    const auto from =
        std::upper_bound(steps.begin(), steps.end(), start,
                         [](std::uint64_t t, const ControlStep& s) { return t < s.tick; });
    const auto to = std::lower_bound(
        from, steps.end(), end, [](const ControlStep& s, std::uint64_t t) { return s.tick < t; });
    return {from, to};
}

}  // namespace

float controller_gain(std::uint8_t volume, std::uint8_t expression) {
    const float v = static_cast<float>(volume) / kDefaultChannelVolume;
    const float e = static_cast<float>(expression) / kDefaultExpression;
    return v * v * e * e;
}

float controller_pan(std::uint8_t value) {
    // Dividing by 63 makes 127 exactly 1; 0 comes to -64/63, about -1.016, which the clamp brings
    // back to -1.
    return std::clamp((static_cast<float>(value) - kCentrePan) / 63.0f, -1.0f, 1.0f);
}

NoteControls note_controls(const ChannelControls& controls, std::uint64_t start,
                           std::uint64_t end) {
    NoteControls out;
    std::uint8_t volume = value_at(controls.volume, start, kDefaultChannelVolume);
    std::uint8_t expression = value_at(controls.expression, start, kDefaultExpression);
    out.gain = controller_gain(volume, expression);
    out.pan = controller_pan(value_at(controls.pan, start, kCentrePan));

    // The gain after each change under the note, both controllers merged in
    // tick order.
    const auto volumes = inside(controls.volume, start, end);
    const auto expressions = inside(controls.expression, start, end);
    if (volumes.empty() && expressions.empty()) return out;
    struct Change {
        std::uint64_t tick;
        float gain;
    };
    std::vector<Change> changes;
    changes.reserve(volumes.size() + expressions.size());
    std::size_t a = 0, b = 0;
    while (a < volumes.size() || b < expressions.size()) {
        const bool take_volume = b == expressions.size() ||
                                 (a < volumes.size() && volumes[a].tick <= expressions[b].tick);
        const ControlStep& step = take_volume ? volumes[a++] : expressions[b++];
        (take_volume ? volume : expression) = step.value;
        const float gain = controller_gain(volume, expression);
        // Changes at one tick collapse into the last gain, so volume and expression sent together
        // make one step, not two.
        if (!changes.empty() && changes.back().tick == step.tick)
            changes.back().gain = gain;
        else
            changes.push_back({step.tick, gain});
    }
    // A note that starts silent and is raised later is measured from the
    // loudest it gets.
    float reference = out.gain;
    // The curve is divided by this value, so it must not be zero. If no change lifts the gain
    // either, the note stays at gain 0 without a curve.
    if (reference <= 0.0f) {
        for (const Change& c : changes) reference = std::max(reference, c.gain);
        if (reference <= 0.0f) return out;
        out.gain = reference;
    }
    const double width = static_cast<double>(std::max<std::uint64_t>(end - start, 1));
    const std::size_t count = changes.size();
    // One point opens the curve and each step takes two, so a cap of 1024 leaves room for 1023 / 2
    // = 511 steps.
    const std::size_t kept = std::min(count, (kMaxVolumePointsPerNote - 1) / 2);
    std::vector<WavePoint>& points = out.volume_curve;
    points.reserve(1 + 2 * kept);
    // The merge has left `volume` and `expression` at their last values, so the starting gain is
    // looked up again. It comes to 1, or to 0 for a note that starts silent.
    points.push_back(
        WavePoint{0.0f,
                  controller_gain(value_at(controls.volume, start, kDefaultChannelVolume),
                                  value_at(controls.expression, start, kDefaultExpression)) /
                      reference,
                  kLinear});
    for (std::size_t k = 0; k < kept; ++k) {
        // Spreads the kept steps from the first change to the last: with 1000 changes and 511
        // kept, k = 510 picks 510 * 999 / 510 = 999, the final one.
        const std::size_t index =
            kept == count ? k : (kept == 1 ? 0 : k * (count - 1) / (kept - 1));
        const Change& change = changes[index];
        const float held = points.back().y;
        // Three decimals are far finer than a step of either controller.
        const float next = std::round(change.gain / reference * 1000.0f) / 1000.0f;
        if (next == held) continue;
        // For a note from tick 0 to 480, volume falling from 100 to 50 at tick 240 adds the points
        // (0.5, 1) and (0.5, 0.25).
        const auto x = static_cast<float>(
            std::clamp(static_cast<double>(change.tick - start) / width, 0.0, 1.0));
        points.push_back(WavePoint{x, held, kLinear});
        points.push_back(WavePoint{x, next, kLinear});
    }
    if (points.size() == 1) points.clear();
    return out;
}

}  // namespace velorin
