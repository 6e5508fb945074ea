// Feeds arbitrary bytes to the layout.cfg reader: it must give a layout that
// passes its own rules or one non-empty error, and the perspective rule must
// run on any layout it gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "character/layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto layout = velorin::Layout::parse(text);
    if (!layout) {
        if (layout.error().display().empty()) std::abort();
        return 0;
    }
    if (!layout->check()) std::abort();
    volatile float sink = 0.0f;
    for (const auto& corner : layout->track_quad()) sink = sink + corner.x + corner.y;
    for (int lane = 0; lane < 4; ++lane) {
        for (const float f : {-0.5f, 0.0f, 0.02f, 0.5f, 1.0f, 1.3f, 2.0f}) {
            sink = sink + layout->fall_fraction(f);
            for (const auto& corner : layout->note_quad(lane, f)) sink = sink + corner.x;
        }
    }
    return 0;
}
