// One game step (`Game::update`) in the middle of a dense lanes run: 24
// notes a second for a minute, the autopilot at the keys, no audio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/songs/library.hpp"
#include "game/state/game.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

songs::LibrarySong dense_song() {
    std::string text =
        "# Meta\ntitle Dense\n\n# Songs\n## main\ntempo 240\nlength 240\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    // Six notes a beat at 240 beats a minute.
    for (int i = 0; i < 1440; ++i) {
        text +=
            "sine " + std::to_string(i / 6.0) + " " + std::to_string((i * 5) % 36 - 12) + " 0.1\n";
    }
    std::string pattern = (fs::temp_directory_path() / "velorin-bench-step-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path path = fs::path(pattern) / "dense.track";
    std::ofstream(path) << text;
    auto song = songs::read_song(path, std::nullopt);
    fs::remove_all(pattern);
    if (!song) std::abort();
    return *song;
}

void DenseRunStep(benchmark::State& state) {
    Config config = Config::builtin();
    config.hp_miss = 0;  // the run never fails, whatever the autopilot leaves
    config.hard = std::nullopt;
    std::vector<songs::LibrarySong> list{dense_song()};
    const double notes_per_second = static_cast<double>(list[0].chart.notes.size()) / 60.0;
    Game game(config, {}, std::move(list), std::nullopt);
    game.set_difficulty(Difficulty::hard);
    game.set_autopilot(true);
    for (auto _ : state) {
        state.PauseTiming();
        if (game.menu().screen() != Screen::Play || game.run().song_time() > 50.0f) {
            game.start_song(0);
            for (int i = 0; i < 60 * 12; ++i) game.update();  // into the thick of it
        }
        state.ResumeTiming();
        game.update();
    }
    state.counters["notes_per_s"] = notes_per_second;
}

BENCHMARK(DenseRunStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
