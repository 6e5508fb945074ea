// Feeds arbitrary bytes to the chart settings reader: it must give settings or
// one non-empty error line, and the settings it gives must be those it was told.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/chart/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = velorin::ChartSettings::parse(text);
    if (!settings) {
        const std::string error = settings.error().display();
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // Without a "Chart" section nothing can be set.
    if (text.find("Chart") == std::string_view::npos &&
        (settings->layer || settings->min_gap || settings->mode || settings->easy_layer ||
         settings->hard_layer)) {
        std::abort();
    }
    return 0;
}
