// The latency of a MIDI key: from a note-on sent on a JACK MIDI port to the
// first audible output sample (above 1e-4, −80 dB), through a JACK server of
// the benchmark's own (`jackd -d dummy`, 64-frame period at 48 kHz), the
// game's MIDI input, its voices and the real SDL path with the dummy driver,
// with the device buffer the game asks for (256 frames) and the 512 it falls
// back to. The game thread looks for MIDI events every millisecond while it
// waits for the next frame, as the window loop does with a keyboard connected.
//   arrive: wall time from sending to the event's stamp on the MIDI thread;
//   taken: wall time from sending until the game thread has started the voice;
//   wait: wall time from sending to the next callback of the device after it;
//   path: frames from the start of that block to its first audible sample;
//   total: wait + path + one device buffer (the block a callback fills is
//          heard after the one playing), what the program adds after the key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "game/midi/midi_input.hpp"
#include "game/midi/midi_voices.hpp"
#include "game/piano/instruments.hpp"
#include "game/piano/piano_voices.hpp"
#include "support/jack_server.hpp"

namespace velorin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr float audible = 1e-4f;
constexpr double rate = 48000.0;

std::size_t first_audible(const std::vector<float>& stereo) {
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        if (std::fabs(stereo[i]) > audible) return i / 2;
    }
    return stereo.size() / 2;
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double most(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void midi_latency(benchmark::State& state) {
    auto server = testing::JackServer::start();
    if (!server) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = SoundSystem::try_with_buffer(static_cast<std::uint32_t>(state.range(0)));
    if (!opened) {
        state.SkipWithError(opened.error().display().c_str());
        return;
    }
    SoundSystem& system = **opened;
    PianoSoundBank bank(*sound_bank(), nullptr);
    MidiVoices voices(system, bank, instruments()->front(), 1.0f);
    MidiInput input;
    testing::JackKeys keys;
    if (input.rescan().empty()) {
        state.SkipWithError("the game's MIDI input did not open the port");
        return;
    }
    std::this_thread::sleep_for(100ms);
    system.capture().start();
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pause_us(0, 20000);
    std::vector<double> arrives, takens, waits, paths, totals;
    std::vector<MidiEvent> events;
    for (auto _ : state) {
        for (int press = 0; press < 30; ++press) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
            system.capture().take();  // what was played before the key
            events.clear();
            const auto sent = Clock::now();
            keys.note_on(72, 64);
            while (events.empty() && Clock::now() - sent < 1s) {
                input.take(events);
                if (events.empty()) std::this_thread::sleep_for(1ms);
            }
            if (events.empty()) {
                state.SkipWithError("a note did not arrive");
                return;
            }
            voices.play(events.front());
            const auto taken = Clock::now();
            std::vector<float> after;
            while (after.empty() && Clock::now() - taken < 1s) after = system.capture().take();
            const auto woke = Clock::now();
            while (after.size() < 2 * 48000 / 10) {
                std::this_thread::sleep_for(2ms);
                const std::vector<float> more = system.capture().take();
                after.insert(after.end(), more.begin(), more.end());
            }
            const double buffer = static_cast<double>(system.buffer_frames()) / rate;
            arrives.push_back(std::chrono::duration<double>(events.front().at - sent).count());
            takens.push_back(std::chrono::duration<double>(taken - sent).count());
            waits.push_back(std::chrono::duration<double>(woke - sent).count());
            paths.push_back(static_cast<double>(first_audible(after)));
            totals.push_back(waits.back() + paths.back() / rate + buffer);
            keys.note_off(72);
            std::this_thread::sleep_for(100ms);
            input.take(events);
            for (const MidiEvent& event : events) voices.play(event);
            system.capture().take();
            system.collect();
        }
    }
    state.counters["arrive mean ms"] = mean(arrives) * 1000.0;
    state.counters["arrive max ms"] = most(arrives) * 1000.0;
    state.counters["taken mean ms"] = mean(takens) * 1000.0;
    state.counters["taken max ms"] = most(takens) * 1000.0;
    state.counters["wait mean ms"] = mean(waits) * 1000.0;
    state.counters["path max frames"] = most(paths);
    state.counters["buffer ms"] = static_cast<double>(system.buffer_frames()) / rate * 1000.0;
    state.counters["total mean ms"] = mean(totals) * 1000.0;
    state.counters["total max ms"] = most(totals) * 1000.0;
}

BENCHMARK(midi_latency)
    ->Arg(256)
    ->Arg(512)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
