// Samples per second of typical voices; divide by 44100 for the multiple of
// real time one core reaches for a single voice.
#include "audio/synth/voice.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "audio/sampler/sample_playback.hpp"
#include "audio/sampler/stretch.hpp"
#include "audio/synth/wavetable.hpp"

namespace velorin {
namespace {

Sound plain_sound() {
    Sound s;
    s.harmonics.push_back(Harmonic{"saw", 1.0f, 0.6f, 0.0f});
    s.harmonics.push_back(Harmonic{"sine", 2.0f, 0.3f, 0.0f});
    s.attack = Envelope{0.01f, kLinear};
    s.decay = Envelope{0.2f, kEase};
    s.release = Envelope{0.1f, kEaseOut};
    return s;
}

// Starts from plain_sound and only adds to it, so the gap between the two benchmarks is the price
// of the third harmonic, vibrato, tremolo, filter and noise.
Sound rich_sound() {
    Sound s = plain_sound();
    s.harmonics.push_back(Harmonic{"triangle", 3.0f, 0.1f, 0.0f});
    s.vibrato = Modulation{5.0f, 0.2f, ""};
    s.tremolo = Modulation{3.0f, 0.1f, ""};
    s.filter = ToneFilter{800.0f, 3000.0f, Envelope{0.3f, kEase}};
    s.filter_order = 2;
    s.noise = 0.05f;
    s.noise_filter = NoiseFilter{4000.0f, 2};
    return s;
}

// Makes one table per harmonic, in the order of sound.harmonics. Each lookup is dereferenced
// unchecked, so a sound passed here may only name waveforms that builtin_wavetable knows.
Voice make(const Sound& sound) {
    std::vector<Wavetable> tables;
    for (const Harmonic& h : sound.harmonics) tables.push_back(*builtin_wavetable(h.waveform));
    // Both slots of LfoTables point at this one table.
    auto sine = std::make_shared<const Wavetable>(*builtin_wavetable("sine"));
    return Voice::ramped(sound, {{0.0f, 440.0f, kEase}, {1.0f, 660.0f, kEase}},
                         {{0.0f, 1.0f, kEase}}, std::chrono::seconds(1))
        .with_tables(std::make_shared<const std::vector<Wavetable>>(std::move(tables)))
        .with_lfo_tables(LfoTables{sine, sine});
}

// Renders a whole voice block by block until fill returns 0. That uses the voice up, so each
// iteration makes a new one, and the time to build it, tables included, counts in the result.
void run_voice(benchmark::State& state, const Sound& sound) {
    std::vector<float> block(4096);
    std::int64_t samples = 0;
    for (auto _ : state) {
        Voice voice = make(sound);
        std::size_t got;
        while ((got = voice.fill(block)) > 0) {
            // Adds what fill reports, not block.size(), so a partly filled block does not inflate
            // the rates.
            samples += static_cast<std::int64_t>(got);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    // 44100 samples are one second of sound, so 4,410,000 samples in one measured second read as
    // 100.
    state.counters["x realtime"] =
        benchmark::Counter(static_cast<double>(samples) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_PlainVoice(benchmark::State& state) {
    run_voice(state, plain_sound());
}
void BM_RichVoice(benchmark::State& state) {
    run_voice(state, rich_sound());
}

// The built-in piano: 22 partials, each with its own fall.
void BM_ConcertPianoVoice(benchmark::State& state) {
    run_voice(state, concert_piano());
}

void BM_SampleLoop(benchmark::State& state) {
    std::vector<float> source(44100);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i % 97) / 97.0f;
    // The move takes the samples out of source, so the length below is read from shared.
    auto shared = std::make_shared<const std::vector<float>>(std::move(source));
    std::int64_t samples = 0;
    for (auto _ : state) {
        SamplePlayback reader(shared, 0, shared->size(), 1.2599, {{0.0f, 1.0f, kEase}}, 1.0f,
                              LoopRegion{10000, 30000}, 88200);
        const std::vector<float> out = reader.render();
        samples += static_cast<std::int64_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void BM_StretchOneSecond(benchmark::State& state) {
    std::vector<float> source(44100);
    // The same noise-like input on every run: 7919 shares no factor with 1000, so the values pass
    // through all 1000 levels from -0.5 to 0.499 before they repeat, starting -0.5, 0.419, 0.338.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
    for (auto _ : state) {
        std::vector<float> out = stretch(source, 1, 1.5f, stretch_window, stretch_search);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_PlainVoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichVoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcertPianoVoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
