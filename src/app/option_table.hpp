#pragma once

#include <expected>

#include "options/options.hpp"

namespace velorin {

inline constexpr const char* program_name = "velorin";
inline constexpr const char* program_about = "Velorin: a four-lane piano rhythm game starring Nilo";

// The game's command-line options, in the order help and the declaration
// list them. Fails only when the table itself is faulty.
[[nodiscard]] std::expected<Options, DeclarationError> options();
// The same table before it is built (the option engine's tests build it).
OptionsBuilder options_builder();

}  // namespace velorin
