// Peak memory and speed of the onset analysis of a 20-minute 44100 Hz
// stereo 16-bit WAV recording (notes four to a second, written in blocks):
// the game's analysis, which reads and decodes the file as it analyses it,
// against decoding it whole first and analysing the samples (how the game
// did it before). Each runs in a child process of its own, whose peak
// resident memory is reported; the target is at most 50 MiB for the game's.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

constexpr double minutes = 20.0;
constexpr int rate = 44100;
constexpr double target_mib = 50.0;

fs::path write_recording() {
    std::string pattern =
        (fs::temp_directory_path() / "velorin-bench-onset-memory-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path path = fs::path(pattern) / "long.wav";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) std::abort();
    const double pitches[] = {-9, -5, -2, 0, 3, 7, 10, 12, 5, -7};
    const std::size_t note_frames = rate / 4;
    std::vector<float> block(note_frames * 2);
    for (std::size_t note = 0; note < static_cast<std::size_t>(minutes * 60 * 4); ++note) {
        const double frequency = 440.0 * std::exp2(pitches[note % 10] / 12.0);
        for (std::size_t i = 0; i < note_frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double x = 0.3 * std::min(t / 0.004, 1.0) * std::exp(-t * 8.0) *
                             std::sin(2.0 * std::numbers::pi * frequency * t);
            block[2 * i] = static_cast<float>(x);
            block[2 * i + 1] = static_cast<float>(0.5 * x);
        }
        sf_writef_float(file, block.data(), static_cast<sf_count_t>(note_frames));
    }
    sf_close(file);
    return path;
}

struct Outcome {
    double peak_mib = 0.0;
    double seconds = 0.0;
    bool ok = false;
};

// Runs `work` in a child process; its peak resident memory and wall time.
template <class Work>
Outcome in_child(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return {};
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return Outcome{static_cast<double>(usage.ru_maxrss) / 1024.0, took.count(),
                   WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void BM_OnsetAnalysisMemory(benchmark::State& state) {
    const fs::path path = write_recording();
    Outcome streamed;
    Outcome whole;
    for (auto _ : state) {
        streamed = in_child([&] { return analyze(path, std::nullopt).has_value(); });
        whole = in_child([&] {
            const auto samples = decode(path);
            return samples && !analysis_of(*samples).onsets.empty();
        });
    }
    std::error_code ignored;
    fs::remove_all(path.parent_path(), ignored);
    if (!streamed.ok || !whole.ok) {
        state.SkipWithError("the analysis failed");
        return;
    }
    const double music = minutes * 60.0;
    state.counters["peak MiB"] = streamed.peak_mib;
    state.counters["peak MiB decoded whole"] = whole.peak_mib;
    state.counters["x_real_time"] = music / streamed.seconds;
    fmt::print(
        "onset analysis of a {:.0f}-minute recording: peak {:.1f} MiB, {:.0f} times real time "
        "(target <= {:.0f} MiB: {}); decoded whole first: peak {:.1f} MiB, {:.0f} times real "
        "time\n",
        minutes, streamed.peak_mib, music / streamed.seconds, target_mib,
        streamed.peak_mib <= target_mib ? "met" : "not met", whole.peak_mib, music / whole.seconds);
}
BENCHMARK(BM_OnsetAnalysisMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace velorin::recording

BENCHMARK_MAIN();
