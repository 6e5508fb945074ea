// The latency of a piano key: from `PianoVoices::changed(key, true)` to the
// first audible output sample (above 1e-4, −80 dB), through the real SDL
// path with the dummy driver, with the device buffer the game asks for
// (256 frames) and with the 512 it falls back to.
//   path: frames from the start of the first output block that holds the
//         voice to its first audible sample (the converter's delay and the
//         voice's onset), measured without a device, exactly;
//   call: wall time of the call itself (building the voice and its converter);
//   wait: wall time from the call to the next callback of the device
//         (including the call);
//   total: wait + path + one device buffer (the block a callback fills is
//          heard after the one playing), the latency the program adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "game/piano/instruments.hpp"
#include "game/piano/piano_voices.hpp"

namespace velorin {
namespace {

using namespace std::chrono_literals;

constexpr float audible = 1e-4f;
constexpr double rate = 48000.0;

std::size_t first_audible(const std::vector<float>& stereo) {
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        if (std::fabs(stereo[i]) > audible) return i / 2;
    }
    return stereo.size() / 2;
}

struct Piano {
    PianoSoundBank bank;
    Instrument instrument;
    Piano() : bank(*sound_bank(), nullptr), instrument(instruments()->front()) {}
};

// Frames from the block start to the first audible sample, without a device.
double path_frames(const Piano& piano) {
    auto system = SoundSystem::offline(512);
    PianoVoices voices(*system, piano.bank, piano.instrument, -9, 1.0f);
    std::vector<float> block(512 * 2);
    system->render(block);
    voices.changed(12, true);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
        system->render(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return static_cast<double>(first_audible(out));
}

void key_latency(benchmark::State& state) {
    const Piano piano;
    const double path = path_frames(piano);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = SoundSystem::try_with_buffer(static_cast<std::uint32_t>(state.range(0)));
    if (!opened) {
        state.SkipWithError(opened.error().display().c_str());
        return;
    }
    SoundSystem& system = **opened;
    PianoVoices voices(system, piano.bank, piano.instrument, -9, 1.0f);
    system.capture().start();
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pause_us(0, 20000);
    std::vector<double> waits, paths, calls;
    for (auto _ : state) {
        for (int press = 0; press < 30; ++press) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
            system.capture().take();  // what was played before the key
            std::vector<float> after;
            const auto called = std::chrono::steady_clock::now();
            voices.changed(12, true);
            calls.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - called).count());
            // The next callback: the first samples captured after the call.
            while (after.empty()) {
                after = system.capture().take();
                if (std::chrono::steady_clock::now() - called > 1s) break;
            }
            const auto woke = std::chrono::steady_clock::now();
            while (after.size() < 2 * 48000 / 10) {
                std::this_thread::sleep_for(2ms);
                const std::vector<float> more = system.capture().take();
                after.insert(after.end(), more.begin(), more.end());
            }
            waits.push_back(std::chrono::duration<double>(woke - called).count());
            paths.push_back(static_cast<double>(first_audible(after)));
            voices.changed(12, false);
            std::this_thread::sleep_for(100ms);
            system.capture().take();
            system.collect();
        }
    }
    const double buffer = static_cast<double>(system.buffer_frames()) / rate;
    const double wait_mean =
        std::accumulate(waits.begin(), waits.end(), 0.0) / static_cast<double>(waits.size());
    const double wait_max = *std::max_element(waits.begin(), waits.end());
    state.counters["path frames"] = path;
    state.counters["path ms"] = path / rate * 1000.0;
    state.counters["device path max frames"] = *std::max_element(paths.begin(), paths.end());
    state.counters["wait mean ms"] = wait_mean * 1000.0;
    state.counters["wait max ms"] = wait_max * 1000.0;
    state.counters["call mean ms"] = std::accumulate(calls.begin(), calls.end(), 0.0) /
                                     static_cast<double>(calls.size()) * 1000.0;
    state.counters["call max ms"] = *std::max_element(calls.begin(), calls.end()) * 1000.0;
    state.counters["buffer ms"] = buffer * 1000.0;
    state.counters["total mean ms"] = (wait_mean + path / rate + buffer) * 1000.0;
    state.counters["total max ms"] = (wait_max + path / rate + buffer) * 1000.0;
}

BENCHMARK(key_latency)
    ->Arg(256)
    ->Arg(512)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
