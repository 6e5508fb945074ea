// `Renderer::draw` of the play picture in a dense run: 24 notes a second,
// the autopilot at the keys, sparks and flashes going, at 1280 x 720 and
// 1920 x 1080, in lanes and piano mode. The frame loop draws one such
// picture every 1/60 s, on the thread that also steps the game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

// Six notes a beat at 240 beats a minute over two and a half octaves, every
// fifth note held for a beat (piano holds), for a minute. A piano run reads
// the file again when it starts, so the file stays until the program ends.
struct DenseSong {
    fs::path folder;
    songs::LibrarySong song;

    DenseSong() {
        std::string text =
            "# Meta\ntitle Dense\n\n# Songs\n## main\ntempo 240\nlength 240\nlayer Lead\n\n"
            "# Layers\n## Lead\n";
        for (int i = 0; i < 1440; ++i) {
            const double length = i % 5 == 0 ? 1.0 : 0.1;
            text += "sine " + std::to_string(i / 6.0) + " " + std::to_string((i * 5) % 30 - 9) +
                    " " + std::to_string(length) + "\n";
        }
        std::string pattern = (fs::temp_directory_path() / "velorin-bench-picture-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        std::ofstream(folder / "dense.track") << text;
        auto read = songs::read_song(folder / "dense.track", std::nullopt);
        if (!read) std::abort();
        song = std::move(*read);
    }
    ~DenseSong() { fs::remove_all(folder); }
};

const songs::LibrarySong& dense_song() {
    static const DenseSong dense;
    return dense.song;
}

void DensePlayPicture(benchmark::State& state) {
    const auto width = static_cast<float>(state.range(0));
    const auto height = static_cast<float>(state.range(1));
    const bool piano = state.range(2) != 0;
    Config config = Config::builtin();
    config.hp_miss = 0;  // the run never fails, whatever the autopilot leaves
    config.hard = std::nullopt;
    Game game(config, {}, {dense_song()}, std::nullopt);
    game.set_difficulty(Difficulty::hard);
    game.set_autopilot(true);
    game.set_window_size(width, height);
    if (piano) game.set_all_modes(SongMode::Piano);
    auto renderer = Renderer::load(game.menu().characters());
    if (!renderer) std::abort();
    Canvas canvas;
    for (auto _ : state) {
        state.PauseTiming();
        if (game.menu().screen() != Screen::Play || game.run().song_time() > 50.0f) {
            game.start_song(0);
            for (int i = 0; i < 60 * 12; ++i) game.update();  // into the thick of it
        }
        game.update();
        state.ResumeTiming();
        renderer->draw(canvas, scene_of(game));
    }
}

BENCHMARK(DensePlayPicture)
    ->ArgNames({"w", "h", "piano"})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
}  // namespace velorin::ui

BENCHMARK_MAIN();
