// Feeds arbitrary bytes to the configuration line reader: it must give a map
// or one error, and every value must read as a number, a gap or a clear error.
#include "document/config_lines.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/config_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto map = velorin::config::parse_config_str(text);
    const auto pairs = velorin::parse_pairs(text);
    if (map.has_value() != pairs.has_value()) std::abort();
    if (!map) {
        if (pairs.error() != map.error() || pairs.error().display().empty()) std::abort();
        return 0;
    }
    if (*map != *pairs) std::abort();
    for (const auto& [key, value] : *map) {
        const auto number = velorin::number(*map, key);
        const auto gap = velorin::gap(*map, key);
        if (!number && number.error().display().empty()) std::abort();
        if (!gap && gap.error().display().empty()) std::abort();
        if (number && gap && *gap && !(**gap == *number || (*gap != *gap && *number != *number)))
            std::abort();
    }
    return 0;
}
