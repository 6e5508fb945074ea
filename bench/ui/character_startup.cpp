// From the characters folder to the first title picture, as the game starts:
// scanning the folders, loading the renderer with the characters' art and
// drawing the title over the current character's hall. With the bundled
// characters and with a thousand (the bundled ones repeated, their pictures
// hard links), whose pictures must not be decoded before they are drawn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "character/character.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

const fs::path bundled = fs::path(VELORIN_SOURCE_DIR) / "assets" / "characters";

// `count` character folders, each a copy of a bundled one with its files linked.
class ManyCharacters {
  public:
    explicit ManyCharacters(int count) {
        std::string pattern =
            (fs::temp_directory_path() / "velorin-bench-characters-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(bundled))
            if (entry.is_directory()) sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        for (int i = 0; i < count; ++i) {
            const fs::path& from = sources[static_cast<std::size_t>(i) % sources.size()];
            const fs::path to =
                root_ / (i < static_cast<int>(sources.size()) ? from.filename().string()
                                                              : "c" + std::to_string(i));
            fs::create_directory(to);
            for (const auto& file : fs::directory_iterator(from)) {
                std::error_code ec;
                fs::create_hard_link(file.path(), to / file.path().filename(), ec);
                if (ec) fs::copy_file(file.path(), to / file.path().filename());
            }
        }
    }
    ~ManyCharacters() { fs::remove_all(root_); }
    const fs::path& folder() const { return root_; }

  private:
    fs::path root_;
};

void start_to_title(benchmark::State& state, const fs::path& folder) {
    for (auto _ : state) {
        std::vector<Character> characters = scan(folder, [](std::string_view) {});
        auto renderer = Renderer::load(characters);
        if (!renderer) std::abort();
        Game game(Config::builtin(), characters, {}, std::nullopt);
        Canvas canvas;
        renderer->draw(canvas, scene_of(game));
        benchmark::DoNotOptimize(canvas.surface());
        state.counters["characters"] = static_cast<double>(characters.size());
        state.counters["decoded"] = static_cast<double>(renderer->art().decoded());
    }
}

void BM_StartToTitleBundled(benchmark::State& state) {
    start_to_title(state, bundled);
}
BENCHMARK(BM_StartToTitleBundled)->Unit(benchmark::kMillisecond);

void BM_StartToTitleThousandCharacters(benchmark::State& state) {
    static const ManyCharacters many(1000);
    start_to_title(state, many.folder());
}
BENCHMARK(BM_StartToTitleThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velorin::ui

BENCHMARK_MAIN();
