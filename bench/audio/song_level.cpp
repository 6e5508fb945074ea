// Levelling real-world MIDI files as the game plays them: the time the
// measuring and the limiter add to a render ("x realtime": seconds of song
// levelled per second of wall time), the song's own loudness and peak, and
// the levelled mix's (LUFS, dBTP), and how far the drum layers sit under the
// rest ("drums - rest LU", when the file has drums).
#include "audio/render/song_level.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/midi/convert.hpp"
#include "song/track/midi/sound_loudness.hpp"

namespace velorin {
namespace {

const std::filesystem::path pieces = "/usr/share/games/openttd/baseset/openmsx";

// Every sound a layer plays directly or through motif placements.
bool drum_layer(const Layer& layer) {
    bool any = false;
    for (const Note& note : layer.notes) {
        if (!is_drum_sound(note.sound)) return false;
        any = true;
    }
    for (const MotifInstance& placed : layer.motifs) {
        if (!is_drum_sound(placed.sound)) return false;
        any = true;
    }
    return any;
}

// The loudness of the song's own mix of only the drum layers or only the rest.
double part_loudness(const RenderedSong& song, bool drums) {
    RenderedSong part = song;
    for (std::size_t i = 0; i < part.buffers.size(); ++i) {
        if (drum_layer(*part.layers[i]) != drums) part.buffers[i] = nullptr;
    }
    auto frames = mix_frames(song, RenderLimits{}.max_layer_frames);
    if (!frames) return NAN;
    std::vector<float> mix = mix_song(part, *frames, 1.0f / 64.0f);
    for (float& x : mix) x *= 64.0f;
    const auto reading = measure_loudness(mix);
    return reading ? reading->integrated : NAN;
}

void song_level(benchmark::State& state, const char* file) {
    auto program = midi::program(pieces / file);
    if (!program) {
        state.SkipWithError(
            ("cannot load " + std::string(file) + ": " + program.error().display()).c_str());
        return;
    }
    SongRenderRequest request;
    request.song = program->entry;
    auto rendered = render_song(*program, request);
    if (!rendered) {
        state.SkipWithError(rendered.error().display().c_str());
        return;
    }
    for (auto _ : state) {
        level_song(*rendered);
        benchmark::DoNotOptimize(rendered->level);
    }
    if (!rendered->level) {
        state.SkipWithError("the song measured silent");
        return;
    }
    const SongLevel& level = *rendered->level;
    const double seconds = rendered->tempo.seconds_at(rendered->length);
    state.counters["own LUFS"] = level.measured.integrated;
    state.counters["own dBTP"] = level.measured.true_peak;
    state.counters["played LUFS"] = level.levelled.integrated;
    state.counters["played dBTP"] = level.levelled.true_peak;
    state.counters["drums - rest LU"] =
        part_loudness(*rendered, true) - part_loudness(*rendered, false);
    state.counters["x realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(song_level, gone_5432, "5432gone_redfarn.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_level, busy_schedule, "busy_schedule.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_level, chemistry_lab, "chemistry_lab.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_level, city_blues, "city_blues_redfarn.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(song_level, coconut_run, "coconut_run2.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
