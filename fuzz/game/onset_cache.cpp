// Feeds arbitrary bytes to the onset cache reader: it must give an analysis
// or nothing, an analysis it gives must survive being written and read again
// unchanged, bit for bit, and one believed for its recording must be sound.
#include "game/import/onset_cache.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin::recording;
    const auto analysis = parse_cache(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!analysis) return 0;
    const std::string text = cache_text(*analysis);
    const auto back = parse_cache(text);
    if (!back || back->onsets.size() != analysis->onsets.size() ||
        !same_bits(back->length, analysis->length)) {
        std::abort();
    }
    for (std::size_t i = 0; i < analysis->onsets.size(); ++i) {
        const Onset& a = analysis->onsets[i];
        const Onset& b = back->onsets[i];
        if (!same_bits(a.time, b.time) || !same_bits(a.pitch, b.pitch) ||
            !same_bits(a.strength, b.strength)) {
            std::abort();
        }
    }
    // Written text is the reader's own layout, so it reads back as itself.
    if (cache_text(*back) != text) std::abort();
    // A cache that fits a recording of its own length holds only finite,
    // ascending times inside it, no denser than the rule allows.
    if (fits_recording(*analysis, analysis->length)) {
        float previous = 0.0f;
        for (const Onset& onset : analysis->onsets) {
            if (!(onset.time >= previous && onset.time <= analysis->length)) std::abort();
            previous = onset.time;
        }
        if (static_cast<double>(analysis->onsets.size()) >
            analysis->length / cache_onset_spacing + 1.0)
            std::abort();
    }
    return 0;
}
