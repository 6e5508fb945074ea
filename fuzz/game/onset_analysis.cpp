// Any bytes handed to the analysis of a recording must come back as an
// analysis or a one-line error: never a crash, a hang or a runaway
// allocation. An analysis holds finite onsets in time order inside the
// recording, and its cache text reads back to the very same numbers.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "audio/decode/decode.hpp"
#include "game/import/analysis.hpp"
#include "game/import/onset_cache.hpp"

// The system's Vorbis library keeps a few kilobytes when a damaged Ogg stream
// fails half-way through its set-up; that memory is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

namespace {

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin::recording;
    // The real limit is an hour; two seconds reach the same code while
    // keeping each run within the fuzzer's time budget.
    const auto samples = velorin::decode_bytes(std::as_bytes(std::span(data, size)),
                                               velorin::DecodeLimits{2.0, 2 * 48000});
    if (!samples) {
        const std::string text = samples.error().display();
        if (text.empty() || text.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const Analysis analysis = analysis_of(*samples);
    float previous = 0.0f;
    for (const Onset& onset : analysis.onsets) {
        if (!std::isfinite(onset.time) || !std::isfinite(onset.pitch) ||
            !std::isfinite(onset.strength))
            std::abort();
        if (onset.time < previous || onset.time > analysis.length || !(onset.strength > 0.0f))
            std::abort();
        previous = onset.time;
    }
    const auto back = parse_cache(cache_text(analysis));
    if (!back || back->onsets.size() != analysis.onsets.size() ||
        !same_bits(back->length, analysis.length))
        std::abort();
    for (std::size_t i = 0; i < analysis.onsets.size(); ++i) {
        const Onset& a = analysis.onsets[i];
        const Onset& b = back->onsets[i];
        if (!same_bits(a.time, b.time) || !same_bits(a.pitch, b.pitch) ||
            !same_bits(a.strength, b.strength)) {
            std::abort();
        }
    }
    return 0;
}
