// The song library built at start-up, by format: the converted real-world
// MIDI files installed on this machine, track documents, and audio recordings
// whose analysis is already in the onset cache (the usual case after the
// first start). Each benchmark lists one folder as the game does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decode/wav_bytes.hpp"
#include "game/songs/library.hpp"

namespace velorin::songs {
namespace {

namespace fs = std::filesystem;

const fs::path midi_pieces = "/usr/share/games/openttd/baseset/openmsx";

// A temporary tree with one folder per format plus the onset cache. The constructor fills it
// completely and the destructor deletes it, so the benchmarks only read songs from it.
class Folders {
  public:
    Folders() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a mutable string,
        // and afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "velorin-bench-library-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        for (const char* name : {"midi", "track", "audio", "cache"})
            fs::create_directories(root_ / name);
        // With the error code, a missing MIDI folder gives an empty iteration instead of an
        // exception; the MIDI benchmark then reports 0 songs.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(midi_pieces, ec)) {
            if (entry.path().extension() == ".mid")
                fs::copy_file(entry.path(), root_ / "midi" / entry.path().filename(), ec);
        }
        for (int i = 0; i < 12; ++i) write_track(i);
        // The recordings must be written before the scan below, which has to use the same cache
        // folder as list() for the later scans to find their analysis.
        for (int i = 0; i < 4; ++i) write_recording(i);
        // The first listing fills the onset cache.
        scan_folder(root_ / "audio", SongSource::Extra, root_ / "cache");
    }
    ~Folders() { fs::remove_all(root_); }

    fs::path folder(const char* name) const { return root_ / name; }
    fs::path cache() const { return root_ / "cache"; }

  private:
    // Two minutes of eighth notes over four layers.
    void write_track(int index) {
        std::string text = "# Meta\ntitle Track " + std::to_string(index) +
                           "\n\n# Songs\n## main\ntempo 120\nlength 240\nlayer Lead\nlayer Bass\n"
                           "layer Pad\nlayer Beat\n\n# Layers\n";
        for (const char* layer : {"Lead", "Bass", "Pad", "Beat"}) {
            text += std::string("## ") + layer + "\n";
            // 480 steps of half a beat fill the 240 beats, two minutes at tempo 120. Pitches stay
            // within -12 to 11: track 0 starts -12, -5, 2, 9, -8. The index shifts the sequence,
            // so the documents differ.
            for (int beat = 0; beat < 480; ++beat)
                text += fmt_note(beat * 0.5, (beat * 7 + index) % 24 - 12);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything scans it.
        std::ofstream(root_ / "track" / ("t" + std::to_string(index) + ".track")) << text;
    }

    static std::string fmt_note(double beat, int pitch) {
        return "sine " + std::to_string(beat) + " " + std::to_string(pitch) + " 0.5\n";
    }

    // Three minutes of 44100 Hz stereo, four notes a second.
    void write_recording(int index) {
        constexpr int rate = 44100;
        const std::size_t frames = rate * 180;
        std::vector<float> samples(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            // Time restarts every 11025 frames, a quarter of a second, so each note starts at full
            // envelope and has decayed to about a tenth when the next begins.
            const double t = static_cast<double>(i % (rate / 4)) / rate;
            // Steps through 220, 440, 660, 880 and 1100 Hz, one per note; the index picks where a
            // recording starts in that cycle.
            const double frequency = 220.0 * (1 + (i / (rate / 4) + index) % 5);
            const double x =
                0.3 * std::sin(2 * std::numbers::pi * frequency * t) * std::exp(-t * 9);
            samples[2 * i] = samples[2 * i + 1] = static_cast<float>(x);
        }
        const auto bytes = float_wav_bytes(samples, 2, rate);
        if (!bytes) std::abort();
        std::ofstream(root_ / "audio" / ("r" + std::to_string(index) + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
    }

    fs::path root_;
};

// Built on the first call and shared by all later ones, however often the library reruns a
// benchmark; removed at normal program exit.
const Folders& folders() {
    static const Folders made;
    return made;
}

void list(benchmark::State& state, const char* name) {
    // Fetched before the timing loop, so creating the files and filling the cache is not measured.
    const Folders& f = folders();
    std::size_t songs = 0;
    for (auto _ : state) {
        const auto listings = scan_folder(f.folder(name), SongSource::Extra, f.cache());
        songs = listings.size();
        benchmark::DoNotOptimize(listings.data());
    }
    state.counters["songs"] = static_cast<double>(songs);
    state.SetLabel(std::to_string(songs) + " songs");
}

void MidiFiles(benchmark::State& state) {
    list(state, "midi");
}
void TrackFiles(benchmark::State& state) {
    list(state, "track");
}
void CachedRecordings(benchmark::State& state) {
    list(state, "audio");
}

BENCHMARK(MidiFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedRecordings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin::songs

BENCHMARK_MAIN();
