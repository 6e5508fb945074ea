// The render before playback of long real-world pieces: MIDI files converted
// as the game converts them, every layer rendered on its own thread. Reports
// the multiple of real time ("x realtime": seconds of song per second of wall
// time) and the process's peak resident memory.
#include "audio/render/song_render.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "song/track/midi/convert.hpp"

namespace velorin {
namespace {

const std::filesystem::path pieces = "/usr/share/games/openttd/baseset/openmsx";

double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void song_render(benchmark::State& state, const char* file) {
    auto program = midi::program(pieces / file);
    if (!program) {
        state.SkipWithError(
            ("cannot load " + std::string(file) + ": " + program.error().display()).c_str());
        return;
    }
    SongRenderRequest request;
    request.song = program->entry;
    double seconds = 0.0;
    std::size_t layers = 0;
    LayerRenderStats total;
    for (auto _ : state) {
        auto rendered = render_song(*program, request);
        if (!rendered) {
            state.SkipWithError(rendered.error().display().c_str());
            return;
        }
        seconds = rendered->tempo.seconds_at(rendered->length);
        layers = rendered->buffers.size();
        total = {};
        for (const LayerRenderStats& s : rendered->stats) {
            total.notes += s.notes;
            total.synthesised += s.synthesised;
            total.cache_hits += s.cache_hits;
        }
        benchmark::DoNotOptimize(rendered->buffers.data());
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["song s"] = seconds;
    state.counters["notes"] = static_cast<double>(total.notes);
    state.counters["voices"] = static_cast<double>(total.synthesised);
    state.counters["cache hits"] = static_cast<double>(total.cache_hits);
    state.counters["x realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MiB"] = peak_rss_mib();
}

BENCHMARK_CAPTURE(song_render, linns_basket, "linns_basket.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_render, run_for_your_life, "run_for_your_life.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_render, keep_on_rolling, "keep_on_rolling.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_render, careless_perc, "careless_perc_redfarn.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
