#pragma once
// The running totals of a run: per-grade counts, points, combo and health.
// Lanes play and the piano judge score every judgement through this.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/config.hpp"
#include "game/judge/grade.hpp"
#include "game/judge/hit_errors.hpp"

namespace velorin {

struct Tally {
    std::array<std::uint32_t, 4> counts{};  // in grade order
    float points = 0;
    std::uint32_t combo = 0;
    std::uint32_t max_combo = 0;
    float health = 1;
    HitErrors hits;  // the timing of every note struck

    static Tally start(const Config& config);

    // Scores one judgement: points, count, combo and health.
    void record(Grade grade, const Config& config);

    std::uint32_t judged() const;
    // Points per judged note; 1.0 before anything is judged.
    float accuracy() const;
};

// The grade of a press `distance` seconds away from its note, or none when it
// lies outside the good window.
std::optional<Grade> grade_for(float distance, const Config& config);

Rank rank_for(float accuracy, const Config& config);

// round(max_score * points / note_count) in 32-bit float arithmetic, halves away
// from zero, saturated to the unsigned 32-bit range; 0 without notes. The points
// are divided by the note count first, so that a run of only full-value grades
// scores exactly max_score whatever the note count.
std::uint32_t score_for(float points, std::size_t note_count, float max_score);

}  // namespace velorin
