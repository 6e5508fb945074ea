// The whole analysis of a 5-minute 44100 Hz stereo recording, as the game
// does it the first time the recording is listed (read, decode, detect, write
// the cache file) and every time after (read the cache file), and the
// detection alone. The counter
// "x_real_time" is seconds of recording analysed per second.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"
#include "game/import/analysis.hpp"

namespace velorin::recording {
namespace {

namespace fs = std::filesystem;

constexpr double seconds = 300.0;
constexpr int rate = 44100;

// A folder holding "song.wav": notes of a few pitches, four to a second, with
// decaying harmonics, one pan per note, over a faint noise floor; 16-bit stereo.
class Recording {
  public:
    Recording() {
        std::string pattern = (fs::temp_directory_path() / "velorin-bench-onsets-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path().c_str(), SFM_WRITE, &info);
        if (file == nullptr) std::abort();
        const double pitches[] = {-9, -5, -2, 0, 3, 7, 10, 12, 5, -7};
        const std::size_t note_frames = rate / 4;
        std::vector<float> block(note_frames * 2);
        unsigned seed = 7;
        for (std::size_t note = 0; note < static_cast<std::size_t>(seconds * 4); ++note) {
            const double frequency = 440.0 * std::exp2(pitches[note % 10] / 12.0);
            const double pan = static_cast<double>(note % 5) / 4.0;
            for (std::size_t i = 0; i < note_frames; ++i) {
                const double t = static_cast<double>(i) / rate;
                double x = 0.0;
                for (int h = 1; h <= 4; ++h)
                    x += std::sin(2.0 * std::numbers::pi * frequency * h * t) / h;
                x *= 0.3 * std::min(t / 0.004, 1.0) * std::exp(-t * 8.0);
                seed = seed * 1103515245u + 12345u;
                x += 1e-3 * (static_cast<double>((seed >> 16) & 0x7fff) / 16384.0 - 1.0);
                block[2 * i] = static_cast<float>(x * (1.0 - pan));
                block[2 * i + 1] = static_cast<float>(x * pan);
            }
            sf_writef_float(file, block.data(), static_cast<sf_count_t>(note_frames));
        }
        sf_close(file);
    }
    ~Recording() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path path() const { return dir_ / "song.wav"; }
    fs::path cache() const { return dir_ / "onset-cache"; }

  private:
    fs::path dir_;
};

const Recording& recording() {
    static const Recording made;
    return made;
}

void report(benchmark::State& state, std::size_t onsets) {
    state.counters["x_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["onsets"] = static_cast<double>(onsets);
}

void BM_AnalyzeUncached(benchmark::State& state) {
    const Recording& song = recording();
    std::size_t onsets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(song.cache(), ignored);
        state.ResumeTiming();
        auto analysis = analyze(song.path(), song.cache());
        if (!analysis)
            state.SkipWithError(analysis.error().message.c_str());
        else
            onsets = analysis->onsets.size();
    }
    report(state, onsets);
}
BENCHMARK(BM_AnalyzeUncached)->Unit(benchmark::kMillisecond)->UseRealTime();

// The detection alone, on samples already decoded: what is left of the
// uncached figure once reading and decoding the file are taken out.
void BM_DetectDecoded(benchmark::State& state) {
    const auto samples = decode(recording().path());
    if (!samples) {
        state.SkipWithError(samples.error().display().c_str());
        return;
    }
    std::size_t onsets = 0;
    for (auto _ : state) onsets = detect(*samples, audio_rate, game_min_gap).size();
    report(state, onsets);
}
BENCHMARK(BM_DetectDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyzeCached(benchmark::State& state) {
    const Recording& song = recording();
    if (!analyze(song.path(), song.cache())) state.SkipWithError("analysis failed");
    std::size_t onsets = 0;
    for (auto _ : state) {
        AnalysisSource source = AnalysisSource::Decoded;
        auto analysis = analyze(song.path(), song.cache(), &source);
        if (!analysis || source != AnalysisSource::Cache)
            state.SkipWithError("not served from the cache");
        else
            onsets = analysis->onsets.size();
    }
    report(state, onsets);
}
BENCHMARK(BM_AnalyzeCached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velorin::recording

BENCHMARK_MAIN();
