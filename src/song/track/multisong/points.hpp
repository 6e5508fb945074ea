#pragma once
// One point `<x> <y> [curve]` of a drawn wave, with the reader's checks.
#include <expected>
#include <string>
#include <string_view>

#include "song/model/wave_point.hpp"

namespace velorin::multisong {

// x must lie in 0..1; the curve defaults to ease.
[[nodiscard]] std::expected<WavePoint, std::string> point(std::string_view text);

// "{x} {y}" plus the curve when it is not ease.
std::string point_text(const WavePoint& point);

}  // namespace velorin::multisong
