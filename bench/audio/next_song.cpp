// The render of a next song against the time it has: the player starts it
// on its own thread as soon as the running song starts when the jump to it
// is certain by then, else half a second before the running song ends, and
// the hand-over is sample-exact only when it is done in time. Real-world
// pieces (MIDI files converted as the game converts them) rendered as the
// player renders a next song; "of look-ahead" is the render's wall time over
// 0.5 s (above 1: an uncertain jump's hand-over comes late and leaves a gap
// of silence), "of song" the same over the length of the song itself, as if
// it followed itself (the share of its time a certain jump's render takes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/player/prepared_song.hpp"
#include "audio/player/song_player.hpp"
#include "song/track/midi/convert.hpp"

namespace velorin {
namespace {

const std::filesystem::path pieces = "/usr/share/games/openttd/baseset/openmsx";

void next_song(benchmark::State& state, const char* file) {
    auto converted = midi::program(pieces / file);
    if (!converted) {
        state.SkipWithError(
            ("cannot load " + std::string(file) + ": " + converted.error().display()).c_str());
        return;
    }
    const auto program = std::make_shared<const SongProgram>(*std::move(converted));
    RenderPool pool;
    double seconds = 0.0;
    double song_seconds = 0.0;
    for (auto _ : state) {
        SongRenderRequest request;
        request.song = program->entry;
        const auto started = std::chrono::steady_clock::now();
        SongRender render = SongRender::start(pool, program, std::move(request), 0.0f);
        const auto& result = render.result();
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        song_seconds = result->tempo.seconds_at(result->length);
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["song s"] = song_seconds;
    state.counters["render ms"] = each * 1000.0;
    state.counters["of look-ahead"] = each / SongPlayer::look_ahead_seconds;
    state.counters["of song"] = song_seconds > 0.0 ? each / song_seconds : 0.0;
}

BENCHMARK_CAPTURE(next_song, linns_basket, "linns_basket.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(next_song, run_for_your_life, "run_for_your_life.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(next_song, keep_on_rolling, "keep_on_rolling.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(next_song, careless_perc, "careless_perc_redfarn.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(next_song, tttheme2, "tttheme2.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(next_song, the_fast_route, "the_fast_route.mid")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
