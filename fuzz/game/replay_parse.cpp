// Replay files come from anywhere (shared by players): the reader must give a
// replay or one non-empty error line, and a replay it gives must be written
// and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto replay = velorin::parse_replay(text);
    if (!replay) {
        const std::string error = replay.error().display();
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::string written = velorin::format_replay(*replay);
    const auto again = velorin::parse_replay(written);
    if (!again) std::abort();
    if (velorin::format_replay(*again) != written) std::abort();
    if (again->steps != replay->steps) std::abort();
    return 0;
}
