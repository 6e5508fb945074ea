// Accuracy files come from disk and may hold anything: parsing must never
// fail, and the written accuracies must read back to the same table.
#include "store/best_accuracies.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const velorin::BestAccuracies read = velorin::BestAccuracies::parse(text);
    const velorin::BestAccuracies again = velorin::BestAccuracies::parse(read.serialize());
    // Keys that cannot be written are dropped; every other entry reads back.
    if (velorin::BestAccuracies::parse(again.serialize()) != again) std::abort();
    for (const auto& [key, entry] : again.entries()) {
        if (read.of(key, entry.score) != entry.accuracy) std::abort();
    }
    return 0;
}
