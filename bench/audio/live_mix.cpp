// The cost of the live audio path on one core: a 16-layer song mix through
// its sink's rate conversion and the tee, as the audio thread pulls it, and
// its parts alone. Reports "x realtime": seconds of output produced per CPU
// second (the audio thread must stay far below 1/x of each buffer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "audio/mixer/master_mix.hpp"
#include "audio/system/song_converter.hpp"
#include "audio/system/sound_system.hpp"

namespace velorin {
namespace {

constexpr std::size_t layer_count = 16;
constexpr std::size_t layer_frames = 4 * 44100;
constexpr std::size_t block_frames = 512;  // the device buffer the game asks for

const std::vector<MixBuffer>& layer_buffers() {
    static const std::vector<MixBuffer> buffers = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-0.05f, 0.05f);
        std::vector<MixBuffer> made;
        for (std::size_t i = 0; i < layer_count; ++i) {
            std::vector<float> samples(layer_frames * 2);
            for (float& s : samples) s = value(random);
            made.push_back(std::make_shared<const std::vector<float>>(std::move(samples)));
        }
        return made;
    }();
    return buffers;
}

// Sixteen looping layers, spread over the stereo field, half of them behind
// a low-pass whose cutoff moves.
std::unique_ptr<MixState> song_state(std::shared_ptr<SharedMix>* shared) {
    MixSetup setup;
    for (std::size_t i = 0; i < layer_count; ++i) {
        setup.layers.push_back(MixerLayer{layer_buffers()[i], true, 0, 0});
        const float pan = -1.0f + 2.0f * static_cast<float>(i) / (layer_count - 1);
        setup.controls.push_back(LayerControls{0.5f, pan, i % 2 == 0 ? 2000.0f : 0.0f});
    }
    setup.shared = std::make_shared<SharedMix>(setup.controls, 1.0f);
    setup.followers = std::make_shared<FollowerQueue>();
    setup.stingers = std::make_shared<StingerQueue>();
    *shared = setup.shared;
    return make_mix_state(std::move(setup));
}

void report(benchmark::State& state, double rate) {
    const double seconds = static_cast<double>(state.iterations()) * block_frames / rate;
    state.counters["x realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// What the audio thread runs: tee → output mixer → sink (converter) → mix.
void whole_path(benchmark::State& state) {
    auto system = SoundSystem::offline(block_frames);
    auto sink = system->create_sink();
    std::shared_ptr<SharedMix> shared;
    sink->append(std::make_unique<MasterMix>(song_state(&shared), &system->spent()));
    std::vector<float> out(block_frames * 2);
    std::size_t n = 0;
    for (auto _ : state) {
        // The game moves a control now and then, as bindings do.
        if (++n % 16 == 0) shared->set_layer_cutoff(0, 500.0f + static_cast<float>(n % 4000));
        system->render(out);
        benchmark::DoNotOptimize(out.data());
        if (n % 64 == 0) system->collect();
    }
    report(state, 48000.0);
}

// CPU time of this thread (a shared machine's preemptions left out).
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The worst single callback of 256 frames (the buffer the game asks for,
// 5.3 ms), in CPU time, with the tempo at 1 (argument 0) or moving between 1
// and 1.25 every 64 callbacks (1), so that the sink keeps handing over
// between its converters.
void worst_callback(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    constexpr std::size_t device_frames = 256;
    auto system = SoundSystem::offline(device_frames);
    auto sink = system->create_sink();
    std::shared_ptr<SharedMix> shared;
    sink->append(std::make_unique<MasterMix>(song_state(&shared), &system->spent()));
    std::vector<float> out(device_frames * 2);
    std::size_t n = 0;
    double worst = 0.0;
    for (auto _ : state) {
        if (++n % 64 == 0 && moving) sink->set_speed((n / 64) % 2 == 0 ? 1.0f : 1.25f);
        const double begun = thread_seconds();
        system->render(out);
        const double took = thread_seconds() - begun;
        worst = std::max(worst, took);
        benchmark::DoNotOptimize(out.data());
        if (n % 64 == 0) system->collect();
    }
    state.counters["worst us"] = worst * 1e6;
    state.counters["worst % of buffer"] = worst / (device_frames / 48000.0) * 100.0;
}

// The song mix alone, 44100 Hz stereo.
void master_mix(benchmark::State& state) {
    SpentQueue spent;
    std::shared_ptr<SharedMix> shared;
    MasterMix mix(song_state(&shared), &spent);
    std::vector<float> out(block_frames * 2);
    std::size_t n = 0;
    for (auto _ : state) {
        if (++n % 16 == 0) shared->set_layer_cutoff(0, 500.0f + static_cast<float>(n % 4000));
        mix.fill(out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, 44100.0);
    free_spent(spent);
}

// A 44100 Hz stereo source of silence-free noise.
class Noise : public Source {
  public:
    std::size_t fill(std::span<float> out) override {
        for (float& s : out)
            s = static_cast<float>((state_ = state_ * 1664525u + 1013904223u) >> 8) * 0x1p-24f -
                0.5f;
        return out.size() / 2;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 2; }

  private:
    std::uint32_t state_ = 1;
};

// The sink's converter alone: 44100 Hz stereo in, 48000 Hz stereo out, at
// speed 1 (its fixed ratio) and away from it (its variable rate).
void converter(benchmark::State& state, double speed) {
    SongConverter converter(std::make_unique<Noise>());
    converter.prime();
    converter.set_speed(speed);
    std::vector<float> out(block_frames * 2);
    for (auto _ : state) {
        converter.fill(out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, 48000.0);
}

// The tee and the output mixer over an empty mixer: the rest of the path.
void tee_alone(benchmark::State& state) {
    auto system = SoundSystem::offline(block_frames);
    std::vector<float> out(block_frames * 2);
    for (auto _ : state) {
        system->render(out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, 48000.0);
}

BENCHMARK(whole_path);
BENCHMARK(worst_callback)->Arg(0)->Arg(1)->Iterations(20000);
BENCHMARK(master_mix);
BENCHMARK_CAPTURE(converter, speed_1, 1.0);
BENCHMARK_CAPTURE(converter, speed_1_25, 1.25);
BENCHMARK(tee_alone);

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
