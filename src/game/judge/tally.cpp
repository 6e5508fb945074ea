/*
 * Keeps score during a run and turns the totals into grades, a rank and a final score. A run
 * begins with Tally::start, which sets the health, and each judgement then goes through record;
 * accuracy and judged are worked out from the stored totals on demand.
 */
#include "game/judge/tally.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorin {

namespace {

float clamp_unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

Tally Tally::start(const Config& config) {
    Tally tally;
    tally.health = clamp_unit(config.hp_start);
    return tally;
}

void Tally::record(Grade grade, const Config& config) {
    counts[static_cast<std::size_t>(grade)] += 1;
    float value = 0;
    // Starts as the miss change, so the Miss case has nothing to set.
    float change = config.hp_miss;
    switch (grade) {
        case Grade::Perfect:
            value = config.perfect_value;
            change = config.hp_perfect;
            break;
        case Grade::Great:
            value = config.great_value;
            change = config.hp_great;
            break;
        case Grade::Good:
            value = config.good_value;
            change = config.hp_good;
            break;
        case Grade::Miss:
            break;
    }
    if (grade == Grade::Miss) {
        combo = 0;
    } else {
        points += value;
        combo += 1;
        max_combo = std::max(max_combo, combo);
    }
    // Clamping at every judgement discards the excess: 0.98 raised by 0.05 is 1, and a later loss
    // counts from there.
    health = clamp_unit(health + change);
}

std::uint32_t Tally::judged() const {
    return counts[0] + counts[1] + counts[2] + counts[3];
}

float Tally::accuracy() const {
    const std::uint32_t n = judged();
    return n == 0 ? 1.0f : points / static_cast<float>(n);
}

// The windows are tried from the strictest, so they must not shrink from perfect to good. A
// distance exactly on a limit still counts, and it must be given without sign, since a negative
// one would pass the first test.
std::optional<Grade> grade_for(float distance, const Config& config) {
    if (distance <= config.perfect_window) return Grade::Perfect;
    if (distance <= config.great_window) return Grade::Great;
    if (distance <= config.good_window) return Grade::Good;
    return std::nullopt;
}

Rank rank_for(float accuracy, const Config& config) {
    if (accuracy >= config.rank_s) return Rank::S;
    if (accuracy >= config.rank_a) return Rank::A;
    if (accuracy >= config.rank_b) return Rank::B;
    if (accuracy >= config.rank_c) return Rank::C;
    return Rank::D;
}

std::uint32_t score_for(float points, std::size_t note_count, float max_score) {
    if (note_count == 0) return 0;
    const float raw = max_score * (points / static_cast<float>(note_count));
    const float rounded = std::round(raw);  // halves away from zero
    if (!(rounded > 0)) return 0;           // negative, zero and NaN
    constexpr float limit = 4294967296.0f;  // 2^32, the first value out of range
    // Converting a float outside the integer's range is undefined, so the limit is tested before
    // the cast.
    if (rounded >= limit) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

}  // namespace velorin
