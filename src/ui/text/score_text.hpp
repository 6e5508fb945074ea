#pragma once
// Scores as the screens and the heads-up display write them.
#include <cstdint>
#include <string>

namespace velorin::ui {

// A score as eight digits padded with zeros: 1234 gives "00001234".
std::string score_digits(std::uint32_t score);

}  // namespace velorin::ui
