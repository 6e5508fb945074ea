/*
 * Averages a fixed worth per grade over the judged notes: one Perfect and one Good give (100 + 40)
 * / 2 = 70.
 */
#include "game/judge/accuracy.hpp"

namespace velorin {

namespace {

constexpr std::array<double, 4> grade_worth{100.0, 70.0, 40.0, 0.0};

}  // namespace

std::optional<double> shown_accuracy(const std::array<std::uint32_t, 4>& counts) {
    double worth = 0.0;
    std::uint64_t judged = 0;
    for (std::size_t grade = 0; grade < counts.size(); ++grade) {
        worth += grade_worth[grade] * counts[grade];
        judged += counts[grade];
    }
    // Avoids dividing 0 by 0.
    if (judged == 0) return std::nullopt;
    return worth / static_cast<double>(judged);
}

}  // namespace velorin
