// Conversion time of MIDI files: the largest packaged real-world file, and
// built files of growing note counts to show the time grows linearly.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "song/track/midi/convert.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v as a MIDI variable-length quantity: seven bits a byte, highest group first, with the
// top bit set on all but the last byte. 200 splits into 0x48 and 0x01, and is written as 0x81
// 0x48.
void put_quantity(Bytes& out, std::uint32_t v) {
    // 32 bits in groups of seven need at most five bytes.
    std::uint8_t groups[5];
    int n = 0;
    // The body runs before the test so that 0 still yields one byte.
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Most significant byte first, as MIDI chunk lengths require.
void put32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// One track of `notes` notes over four channels with a pitch bend every
// eighth note, running status throughout.
Bytes built_file(std::size_t notes) {
    Bytes track;
    for (std::size_t i = 0; i < notes; ++i) {
        const auto channel = static_cast<std::uint8_t>(i % 4);
        // Keys stay within 40 to 87.
        const auto key = static_cast<std::uint8_t>(40 + (i * 7) % 48);
        put_quantity(track, 0);
        track.insert(track.end(), {static_cast<std::uint8_t>(0x90 | channel), key, 100});
        // Multiples of 8 are also multiples of 4, so the bends all fall on channel 0. The bend
        // comes 10 ticks into the note, which then lasts 120 ticks instead of 110.
        if (i % 8 == 0) {
            put_quantity(track, 10);
            track.insert(track.end(), {static_cast<std::uint8_t>(0xE0 | channel), 0, 0x50});
        }
        put_quantity(track, 110);
        track.insert(track.end(), {static_cast<std::uint8_t>(0x80 | channel), key, 0});
    }
    // End-of-track meta event, at delta 0.
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    // The header says format 0, one track and 0x01E0 = 480 ticks per quarter note. The track
    // length follows "MTrk", which is why the track is built first.
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    put32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

void BM_ConvertBuilt(benchmark::State& state) {
    const Bytes bytes = built_file(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto import = velorin::song_from_midi(bytes);
        benchmark::DoNotOptimize(import);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Complexity() fits the measured times against this note count.
    state.SetComplexityN(state.range(0));
}
// Runs 10'000, 100'000 and 1'000'000 notes; the multiplier must be set before Range uses it.
BENCHMARK(BM_ConvertBuilt)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Times conversion and serialization together; set against BM_ConvertBuilt at the same million
// notes, the difference is roughly the cost of writing.
void BM_ConvertAndWriteBuilt(benchmark::State& state) {
    const Bytes bytes = built_file(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto import = velorin::song_from_midi(bytes);
        std::string text = import->document.serialize();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertAndWriteBuilt)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Returns an empty path when the folder can't be opened or has no non-empty .mid file; on equal
// sizes the first one met wins.
std::filesystem::path largest_packaged_file() {
    std::filesystem::path best;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/usr/share/games/openttd/baseset/openmsx", ec)) {
        if (entry.path().extension() == ".mid" && entry.file_size() > size) {
            size = entry.file_size();
            best = entry.path();
        }
    }
    return best;
}

void BM_ConvertLargestRealFile(benchmark::State& state) {
    const auto path = largest_packaged_file();
    if (path.empty()) {
        state.SkipWithError("openttd-openmsx is not installed");
        return;
    }
    const auto bytes = velorin::midi::read_file(path);
    state.SetLabel(path.filename().string());
    for (auto _ : state) {
        auto import = velorin::song_from_midi(*bytes);
        benchmark::DoNotOptimize(import);
    }
    // Reports throughput in file bytes, since the note count isn't known here.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}
BENCHMARK(BM_ConvertLargestRealFile)->Unit(benchmark::kMillisecond);

// Reads the file once before the loop, so only program_from_bytes is timed.
void BM_ProgramFromLargestRealFile(benchmark::State& state) {
    const auto path = largest_packaged_file();
    if (path.empty()) {
        state.SkipWithError("openttd-openmsx is not installed");
        return;
    }
    const auto bytes = velorin::midi::read_file(path);
    for (auto _ : state) {
        auto program = velorin::program_from_bytes(*bytes);
        benchmark::DoNotOptimize(program);
    }
}
BENCHMARK(BM_ProgramFromLargestRealFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
