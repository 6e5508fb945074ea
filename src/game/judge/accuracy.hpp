#pragma once
// The accuracy the play screen and the results show: the worth of the judged
// notes, a Perfect worth 100, a Great 70, a Good 40 and a Miss nothing.
#include <array>
#include <cstdint>
#include <optional>

namespace velorin {

// Percent (0..100) of the judged notes' full worth, from the counts in grade
// order (Perfect, Great, Good, Miss); none before any note is judged.
std::optional<double> shown_accuracy(const std::array<std::uint32_t, 4>& counts);

}  // namespace velorin
