// Preparing a song for a practice run at another speed: the render of a
// three-minute song at 100 % and at 50 % (twice as long to render, at most).
// Reports "song s" (seconds of music) and "x realtime".
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "audio/render/song_render.hpp"
#include "game/practice/speed.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

// Three minutes at 120 bpm: a melody on every half beat and a chord every bar.
std::string three_minutes() {
    std::string text =
        "# Songs\n\n## main\ntempo 120\nlength 360\nlayer Lead\nlayer Pad\n\n# Layers\n\n## Lead\n";
    for (int i = 0; i < 720; ++i) text += fmt::format("sine {} {} 0.5\n", i * 0.5, (i * 5) % 19);
    text += "\n## Pad\n";
    for (int bar = 0; bar < 90; ++bar)
        text += fmt::format("sine {} {} 4 chord 0 4 7\n", bar * 4, -12 + (bar % 4) * 2);
    return text;
}

void practice_render(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0)) / 100.0f;
    const NamedSource sources[] = {{"song.track", three_minutes()}};
    auto program = SongProgram::from_sources("song.track", sources);
    if (!program) {
        state.SkipWithError(program.error().display().c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        SongProgram slowed = *program;
        scale_speed(slowed, speed, false);
        SongRenderRequest request;
        request.song = slowed.entry;
        auto rendered = render_song(slowed, request);
        if (!rendered) {
            state.SkipWithError(rendered.error().display().c_str());
            return;
        }
        seconds = rendered->tempo.seconds_at(rendered->length);
        benchmark::DoNotOptimize(rendered->buffers.data());
    }
    state.counters["song s"] = seconds;
    state.counters["x realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(practice_render)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velorin
BENCHMARK_MAIN();
