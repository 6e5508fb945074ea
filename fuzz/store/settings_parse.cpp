// Settings files come from disk and may hold anything: parsing must never
// fail, and what it writes must read back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velorin::Settings settings = velorin::Settings::parse(text);
    if (!(settings.volume >= 0.0f && settings.volume <= 1.0f)) std::abort();
    if (settings.note_offset_ms < -200 || settings.note_offset_ms > 200) std::abort();
    if (settings.character.empty()) std::abort();
    std::string written = settings.serialize();
    if (velorin::Settings::parse(written).serialize() != written) std::abort();
    return 0;
}
