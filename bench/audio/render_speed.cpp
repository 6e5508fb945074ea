// CPU time of the song render (every thread of the process counted) over the
// real MIDI pieces in the openmsx set and over a dense ten-channel file made
// here, against the figures the voice gave before it rendered in blocks
// (measured on the same machine, a 15-core x86-64 shared with other jobs).
// The target is at most 0.48 of that on the pieces and 0.28 on the dense
// file: the render must have become 2.1 and 3.6 times cheaper.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/render/song_render.hpp"
#include "song/track/midi/convert.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

const std::filesystem::path pieces = "/usr/share/games/openttd/baseset/openmsx";

// CPU seconds of one render of each set before the block voice (the least
// of three runs).
constexpr double before_pieces_cpu = 8.0;
constexpr double before_dense_cpu = 6.2;
constexpr double target_pieces = 0.48;
constexpr double target_dense = 0.28;

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ten channels for two minutes at 120 bpm, a note starting on every sixteenth
// of every channel and lasting a beat (four sounding at once per channel,
// chords of three on the first three), pitches and velocities drawn at random
// so that few notes repeat, every channel its own program.
std::vector<std::uint8_t> dense_midi() {
    using test::TrackBytes;
    constexpr int programs[10] = {0, 4, 24, 33, 40, 48, 56, 73, 80, 88};
    constexpr std::uint32_t sixteenth = 120;
    constexpr std::uint32_t steps = 120 * 2 * 4;
    struct Event {
        std::uint32_t tick;
        bool on;
        int key;
        int velocity;
    };
    std::vector<TrackBytes> tracks;
    TrackBytes conductor;
    conductor.tempo(0, 500000).end();
    tracks.push_back(conductor);
    std::uint32_t seed = 12345;
    const auto draw = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int channel = 0; channel < 10; ++channel) {
        std::vector<Event> events;
        for (std::uint32_t step = 0; step < steps; ++step) {
            const int voices = channel < 3 ? 3 : 1;
            const int root = 40 + draw(36);
            const int velocity = 40 + draw(80);
            for (int v = 0; v < voices; ++v) {
                events.push_back({step * sixteenth, true, root + v * 4, velocity});
                events.push_back({step * sixteenth + 4 * sixteenth - 1, false, root + v * 4, 64});
            }
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.tick < b.tick; });
        TrackBytes t;
        t.program(0, channel, programs[channel]);
        std::uint32_t now = 0;
        for (const Event& e : events) {
            if (e.on)
                t.on(e.tick - now, channel, e.key, e.velocity);
            else
                t.off(e.tick - now, channel, e.key);
            now = e.tick;
        }
        t.end();
        tracks.push_back(t);
    }
    return test::midi_file(tracks, 480);
}

// Renders the program's song and returns the CPU seconds it took.
double render_cpu(const SongProgram& program, benchmark::State& state, double& song_seconds) {
    SongRenderRequest request;
    request.song = program.entry;
    const double start = process_cpu_seconds();
    auto rendered = render_song(program, request);
    const double used = process_cpu_seconds() - start;
    if (!rendered) {
        state.SkipWithError(rendered.error().display().c_str());
        return 0.0;
    }
    song_seconds += rendered->tempo.seconds_at(rendered->length);
    benchmark::DoNotOptimize(rendered->buffers.data());
    return used;
}

void report(benchmark::State& state, const char* name, double cpu, double song_seconds,
            double before, double target) {
    state.counters["cpu s"] = cpu;
    state.counters["song s"] = song_seconds;
    state.counters["x realtime per core"] = cpu > 0.0 ? song_seconds / cpu : 0.0;
    if (before > 0.0) {
        const double ratio = cpu / before;
        state.counters["vs before"] = ratio;
        fmt::print(
            "{}: CPU {:.2f} s for {:.0f} s of music, {:.2f} of the time before "
            "(target <= {:.2f}): {}\n",
            name, cpu, song_seconds, ratio, target, ratio <= target ? "met" : "not met");
    } else {
        fmt::print("{}: CPU {:.3f} s for {:.0f} s of music\n", name, cpu, song_seconds);
    }
}

void BM_RenderPieces(benchmark::State& state) {
    std::vector<SongProgram> programs;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(pieces)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto program = midi::program(file);
        if (program) programs.push_back(*std::move(program));
    }
    if (programs.empty()) {
        state.SkipWithError(("no MIDI pieces in " + pieces.string()).c_str());
        return;
    }
    double cpu = 0.0;
    double song_seconds = 0.0;
    for (auto _ : state) {
        cpu = 0.0;
        song_seconds = 0.0;
        for (const SongProgram& program : programs) cpu += render_cpu(program, state, song_seconds);
    }
    state.counters["pieces"] = static_cast<double>(programs.size());
    report(state, "openmsx pieces", cpu, song_seconds, before_pieces_cpu, target_pieces);
}

void BM_RenderDense(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = dense_midi();
    auto program = program_from_bytes(bytes);
    if (!program) {
        state.SkipWithError(program.error().display().c_str());
        return;
    }
    double cpu = 0.0;
    double song_seconds = 0.0;
    for (auto _ : state) {
        song_seconds = 0.0;
        cpu = render_cpu(*program, state, song_seconds);
    }
    report(state, "dense 10-channel file", cpu, song_seconds, before_dense_cpu, target_dense);
}

BENCHMARK(BM_RenderPieces)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RenderDense)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
