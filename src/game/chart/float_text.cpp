/*
 * Writes a float as its shortest round-trip text through std::to_chars, with "nan" as the fallback
 * on failure.
 */
#include "game/chart/float_text.hpp"

#include <charconv>
#include <system_error>

namespace velorin {

std::string shortest_float(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "nan";
    return std::string(buffer, end);
}

}  // namespace velorin
