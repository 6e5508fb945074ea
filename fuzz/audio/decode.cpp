// Any bytes handed to the decoder must come back as samples or a one-line
// error: never a crash, a hang or a runaway allocation.
#include "audio/decode/decode.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

// The system's Vorbis library keeps a few kilobytes when a damaged Ogg stream
// fails half-way through its set-up; that memory is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    // The real limits allow an hour of sound; a few seconds reach the same code
    // while keeping every run within the fuzzer's time and memory budget.
    const auto result = velorin::decode_bytes(bytes, velorin::DecodeLimits{5.0, 5 * 48000});
    if (!result) {
        const std::string text = result.error().display();
        if (text.empty() || text.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
