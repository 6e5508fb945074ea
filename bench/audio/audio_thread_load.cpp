// Late audio callbacks while eight threads keep cores busy: an output device
// of 256 frames at 48000 Hz (SDL's disk driver writing to /dev/null unless
// SDL_AUDIODRIVER names another), its callback timed for 10 s, once at the
// thread's ordinary priority and once after it asked for real-time
// scheduling on its first call, as the game's callback does. A callback is
// late when it starts more than 1.5 periods after the one before it. The
// target is no late callback with real-time scheduling.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/system/realtime_priority.hpp"

namespace velorin {
namespace {

constexpr int load_threads = 8;
constexpr auto run_time = std::chrono::seconds(10);

// Shared by one run and its audio thread. The callback alone writes granted, starts and count once
// the device plays, and run() reads them after closing the device.
struct Timing {
    bool ask = false;
    std::atomic<int> granted{-1};  // -1 not asked, 0 refused, 1 granted
    // Allocated up front so that the callback never grows it. At 48000 / 256 = 187.5 callbacks a
    // second, 10 s need about 1875 of the 65536 slots.
    std::vector<std::int64_t> starts = std::vector<std::int64_t>(1 << 16);
    std::atomic<std::size_t> count{0};
};

void callback(void* user, Uint8* stream, int length) {
    auto* timing = static_cast<Timing*>(user);
    const std::size_t k = timing->count.load(std::memory_order_relaxed);
    // Asked from inside the callback so that the request comes from the audio thread itself, and
    // before the first time stamp, so that its own duration cannot widen a measured gap.
    if (k == 0 && timing->ask) timing->granted.store(ask_realtime_scheduling() ? 1 : 0);
    if (k < timing->starts.size()) {
        timing->starts[k] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        // The release store publishes the slot just written: whoever loads this count with acquire
        // also sees every start below it.
        timing->count.store(k + 1, std::memory_order_release);
    }
    std::memset(stream, 0, static_cast<std::size_t>(length));
}

// What one run measured; opened stays false when the audio subsystem or the device failed, and the
// other fields then mean nothing.
struct Outcome {
    std::size_t callbacks = 0;
    std::size_t late = 0;
    double worst_periods = 0.0;
    int granted = -1;
    bool opened = false;
};

Outcome run(bool ask) {
    Outcome outcome;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return outcome;
    Timing timing;
    timing.ask = ask;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 256;
    want.callback = callback;
    want.userdata = &timing;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return outcome;
    }
    outcome.opened = true;
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < load_threads; ++i) {
        load.emplace_back([&stop] {
            // volatile keeps the compiler from dropping a loop whose result nobody reads.
            volatile double x = 1.0;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int j = 0; j < 1000; ++j) x = x * 1.0000001 + 1e-9;
            }
        });
    }
    // SDL opens a device paused, so the first callback comes only after the load threads have been
    // launched.
    SDL_PauseAudioDevice(device, 0);
    std::this_thread::sleep_for(run_time);
    // Closed while the load still runs, so that no callback is timed on idle cores. Closing also
    // ends the callbacks that use timing, a local of this function.
    SDL_CloseAudioDevice(device);
    stop.store(true);
    for (std::thread& t : load) t.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    // One period in nanoseconds: 256 frames at 48000 Hz give about 5.33 ms, so a gap above 8 ms is
    // late.
    const double period_ns = 1e9 * have.samples / have.freq;
    const std::size_t n = timing.count.load(std::memory_order_acquire);
    outcome.callbacks = n;
    outcome.granted = timing.granted.load();
    // Starts at 1 because a gap needs two starts; with none or one recorded, nothing is late. A
    // long gap counts once, whatever its length.
    for (std::size_t k = 1; k < n; ++k) {
        const double gap = static_cast<double>(timing.starts[k] - timing.starts[k - 1]) / period_ns;
        if (gap > 1.5) ++outcome.late;
        if (gap > outcome.worst_periods) outcome.worst_periods = gap;
    }
    return outcome;
}

void BM_LateCallbacksUnderLoad(benchmark::State& state) {
    // Set before run() initialises SDL audio, which reads the driver's name then.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    Outcome ordinary;
    Outcome realtime;
    for (auto _ : state) {
        ordinary = run(false);
        realtime = run(true);
    }
    if (!ordinary.opened || !realtime.opened) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    state.counters["late ordinary"] = static_cast<double>(ordinary.late);
    state.counters["late realtime"] = static_cast<double>(realtime.late);
    state.counters["callbacks"] = static_cast<double>(realtime.callbacks);
    const char* granted = realtime.granted == 1 ? "granted" : "refused by the system";
    fmt::print(
        "audio thread under load ({} busy threads, {} s): at ordinary priority {} of {} "
        "callbacks late (worst {:.1f} periods); real-time scheduling {}: {} of {} late (worst "
        "{:.1f} periods) (target 0: {})\n",
        load_threads, run_time.count(), ordinary.late, ordinary.callbacks, ordinary.worst_periods,
        granted, realtime.late, realtime.callbacks, realtime.worst_periods,
        realtime.late == 0 ? "met" : "not met");
}

// One iteration already takes both 10 s runs, and wall time is reported because this thread mostly
// sleeps.
BENCHMARK(BM_LateCallbacksUnderLoad)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
