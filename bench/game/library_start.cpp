// Start-up with a large library: listing a folder of 100 or 1,000 songs
// (seven in ten track documents, the rest MIDI files) through the library
// cache, cold (no cache: every file read on the worker threads) and warm
// (the cache there and no file changed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/config.hpp"
#include "game/songs/library_cache.hpp"

namespace velorin::songs {
namespace {

namespace fs = std::filesystem;

// Where this folder is absent or unreadable, the listing below yields nothing and each song
// becomes a track document.
const fs::path midi_pieces = "/usr/share/games/openttd/baseset/openmsx";

// A minute and a half of eighth notes over two layers.
std::string track_text(int index) {
    std::string text = "# Meta\ntitle Piece " + std::to_string(index) +
                       "\nauthor Bench\n\n# Songs\n## main\ntempo 120\nlength 180\nlayer Lead\n"
                       "layer Bass\n\n# Layers\n";
    for (const char* layer : {"Lead", "Bass"}) {
        text += std::string("## ") + layer + "\n";
        // Beats run from 0 to 179.5 in steps of 0.5, inside the length of 180, which lasts 90
        // seconds at tempo 120. Pitches stay within -12 to 11, and `index` shifts them so that
        // neighbouring songs differ: beat 4 gives 16 for song 0 and 17 for song 1, less 12.
        for (int beat = 0; beat < 360; ++beat)
            text += "sine " + std::to_string(beat * 0.5) + " " +
                    std::to_string((beat * 7 + index) % 24 - 12) + " 0.5\n";
    }
    return text;
}

class Library {
  public:
    explicit Library(int count) {
        std::string pattern = (fs::temp_directory_path() / "velorin-bench-start-XXXXXX").string();
        // mkdtemp replaces the X's in `pattern` itself, so the folder's real name can be taken
        // only after this call.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "music");
        fs::create_directories(root_ / "save");
        std::vector<fs::path> midi;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(midi_pieces, ec))
            if (entry.path().extension() == ".mid") midi.push_back(entry.path());
        for (int i = 0; i < count; ++i) {
            const std::string stem = "song" + std::to_string(i);
            // Remainders 7, 8 and 9 take a MIDI file, reusing the pieces in turn when there are
            // fewer of them than songs.
            if (!midi.empty() && i % 10 >= 7) {
                fs::copy_file(midi[static_cast<std::size_t>(i) % midi.size()],
                              root_ / "music" / (stem + ".mid"), ec);
            } else {
                // The temporary stream closes at the end of this statement, so the text is written
                // out before any listing reads it.
                std::ofstream(root_ / "music" / (stem + ".track")) << track_text(i);
            }
        }
    }
    ~Library() { fs::remove_all(root_); }

    std::vector<Listing> start() const {
        return cached_library(root_ / "music", root_ / "save", std::nullopt,
                              NoteCounting::of(Config::builtin()));
    }
    // Only the cache goes; the songs stay, and the system may still hold their contents in memory,
    // so cold does not mean an unread disk.
    void forget_cache() const { fs::remove(root_ / "save" / library_cache_file); }

  private:
    fs::path root_;
};

void run(benchmark::State& state, bool warm) {
    const Library library(static_cast<int>(state.range(0)));
    std::size_t songs = library.start().size();  // fills the cache
    for (auto _ : state) {
        if (!warm) {
            // Deleting the cache is preparation and stays out of the measured time.
            state.PauseTiming();
            library.forget_cache();
            state.ResumeTiming();
        }
        const auto listings = library.start();
        songs = listings.size();
        benchmark::DoNotOptimize(listings.data());
    }
    state.counters["songs"] = static_cast<double>(songs);
}

void ColdStart(benchmark::State& state) {
    run(state, false);
}
void WarmStart(benchmark::State& state) {
    run(state, true);
}

// Wall time is used because the main thread's CPU time would miss the reading done on the workers.
BENCHMARK(ColdStart)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WarmStart)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velorin::songs

BENCHMARK_MAIN();
