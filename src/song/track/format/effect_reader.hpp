#pragma once
// The value of a layer's "@effect <type> <values>" directive.
#include <expected>
#include <string_view>

#include "song/model/effect.hpp"
#include "song/track/format/values.hpp"

namespace velorin::track {

[[nodiscard]] std::expected<Effect, Message> read_effect(std::string_view value);

}  // namespace velorin::track
