// Scores files come from disk and may hold anything: parsing must never fail,
// and the written scores must read back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/scores.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velorin::Scores scores = velorin::Scores::parse(text);
    if (velorin::Scores::parse(scores.serialize()) != scores) std::abort();
    return 0;
}
