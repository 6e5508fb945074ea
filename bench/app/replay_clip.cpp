// A replay to video: a 60-second run (the autopilot's, on a bundled song, cut
// at 60 s) recorded offscreen at 1280x720 and 30 fps with its sound, the whole
// path of `velorin --record DIR --replay FILE`. It must take less than the
// run's 60 s: run it on two cores (taskset -c 0,1) to see that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shoot.hpp"
#include "audio/system/sound_system.hpp"
#include "character/character.hpp"
#include "game/audio/audio.hpp"
#include "game/replay/replay.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"

namespace {

using namespace velorin;
namespace fs = std::filesystem;

constexpr float run_seconds = 60.0f;

fs::path assets() {
    return fs::path(VELORIN_SOURCE_DIR) / "assets";
}

std::vector<songs::LibrarySong> one_song() {
    std::vector<songs::LibrarySong> list;
    list.push_back(*songs::read_song(assets() / "music/fur_elise.track", std::nullopt));
    return list;
}

// The autopilot's run in lanes, its steps after 60 s of run dropped.
Replay sixty_second_replay() {
    Game game(Config::builtin(), {}, one_song(), std::nullopt);
    game.set_autopilot(true);
    game.set_all_modes(SongMode::Lanes);
    game.start_song(0);
    while (game.menu().screen() == Screen::Play) game.update();
    Replay replay = *game.run().last_replay();
    const float last = run_seconds - game.run().lead_in();
    std::erase_if(replay.steps, [&](const ReplayStep& step) { return step.clock > last; });
    return replay;
}

void ReplayToVideo(benchmark::State& state) {
    const Replay replay = sixty_second_replay();
    const fs::path folder =
        fs::temp_directory_path() / ("velorin-bench-replay-" + std::to_string(getpid()));
    for (auto _ : state) {
        Game game(Config::builtin(), scan(assets() / "characters"), one_song(), std::nullopt,
                  [](float volume) {
                      return std::make_unique<Audio>(SoundSystem::offline(256), volume);
                  });
        capture::ClipRequest clip;
        clip.folder = folder;
        clip.fps = 30;
        if (auto recorded = record_replay(game, clip, replay); !recorded) {
            state.SkipWithError(recorded.error().display().c_str());
            break;
        }
    }
    state.counters["run_seconds"] = run_seconds;
    std::error_code error;
    fs::remove_all(folder, error);
}
BENCHMARK(ReplayToVideo)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
