// Any file handed to the streamed decode must give, piece by piece, exactly
// the samples of the whole decode of its bytes, or the same one-line error;
// the onsets found as the pieces come must be those of the whole samples.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "audio/analysis/onsets.hpp"
#include "audio/decode/decode.hpp"

// The system's Vorbis library keeps a few kilobytes when a damaged Ogg stream
// fails half-way through its set-up; that memory is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

namespace {

// Equal to the bit: a converter fed huge values may hand out NaN, and then
// both decodes must hand out the same NaN.
bool same_floats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool same_onsets(const std::vector<velorin::recording::Onset>& a,
                 const std::vector<velorin::recording::Onset>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        "/tmp/velorin-fuzz-decode-streamed-" + std::to_string(::getpid());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    // A few seconds reach the same code as the real hour.
    const velorin::DecodeLimits limits{3.0, 3 * 48000};
    const auto whole = velorin::decode_bytes(std::as_bytes(std::span(data, size)), limits);
    std::vector<float> pieces;
    velorin::recording::OnsetStream onsets(velorin::audio_rate);
    const auto handed = velorin::decode_streamed(
        path,
        [&](std::span<const float> piece) {
            pieces.insert(pieces.end(), piece.begin(), piece.end());
            onsets.add(piece);
        },
        limits);
    if (whole.has_value() != handed.has_value()) std::abort();
    if (!whole) {
        const std::string text = handed.error().display();
        if (text != whole.error().display() || text.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (*handed != whole->size() || !same_floats(pieces, *whole)) std::abort();
    const float gap = velorin::recording::game_min_gap;
    if (!same_onsets(std::move(onsets).finish(gap),
                     velorin::recording::detect(*whole, velorin::audio_rate, gap)))
        std::abort();
    return 0;
}
