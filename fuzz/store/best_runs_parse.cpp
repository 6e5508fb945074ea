// Best-run files come from disk and may hold anything: parsing must never
// fail, and the written runs must read back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/best_runs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const velorin::BestRuns read = velorin::BestRuns::parse(text);
    const velorin::BestRuns again = velorin::BestRuns::parse(read.serialize());
    if (velorin::BestRuns::parse(again.serialize()) != again) std::abort();
    for (const auto& [key, entry] : again.entries()) {
        const auto kept = read.of(key, entry.score);
        if (!kept || *kept != entry || !velorin::is_day(entry.date)) std::abort();
    }
    return 0;
}
