/*
 * Pads scores to eight digits; longer ones, up to ten, print whole.
 */
#include "ui/text/score_text.hpp"

#include <fmt/core.h>

namespace velorin::ui {

std::string score_digits(std::uint32_t score) {
    return fmt::format("{:08}", score);
}

}  // namespace velorin::ui
