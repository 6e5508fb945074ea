// How well the onset analysis finds the notes of music rendered by the game's
// own synthesiser: the F measure (harmonic mean of precision and recall) of
// the onsets against the notes' starts, a found onset matching a note when it
// lies within 50 ms of it, each note and onset matched at most once. Notes
// starting within 30 ms of one another count as one onset (a chord).
//
// Five synthetic pieces made here with the MIDI writer of the tests, and the
// openmsx MIDI pieces (the first ones, about five minutes). Each is scored
// twice from the same candidates: merged as the game merges them (a merged
// onset keeps the attack's time), and merged keeping the stronger onset's
// time, as the analysis did before.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/analysis/onsets.hpp"
#include "audio/render/layer_notes.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/midi/convert.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

using recording::Onset;

const std::filesystem::path pieces = "/usr/share/games/openttd/baseset/openmsx";
constexpr double match_window = 0.05;
constexpr double chord_window = 0.03;
constexpr double real_music_seconds = 300.0;
constexpr double target_f = 0.90;

struct Score {
    std::size_t notes = 0;
    std::size_t found = 0;
    std::size_t matched = 0;

    void add(const Score& other) {
        notes += other.notes;
        found += other.found;
        matched += other.matched;
    }
    double f() const {
        if (notes + found == 0) return 1.0;
        return 2.0 * static_cast<double>(matched) / static_cast<double>(notes + found);
    }
};

// Both lists sorted; greedy in time order, each note taking the earliest
// unmatched onset within the window.
Score score(const std::vector<double>& notes, const std::vector<Onset>& onsets) {
    Score s{notes.size(), onsets.size(), 0};
    std::size_t next = 0;
    for (const double note : notes) {
        while (next < onsets.size() && onsets[next].time < note - match_window) ++next;
        if (next < onsets.size() && std::fabs(onsets[next].time - note) <= match_window) {
            ++s.matched;
            ++next;
        }
    }
    return s;
}

// The merge as it was: the stronger onset survives whole, its time included.
std::vector<Onset> merge_keeping_stronger_time(const std::vector<Onset>& onsets, float gap) {
    std::vector<Onset> kept;
    for (const Onset& onset : onsets) {
        if (!kept.empty() &&
            static_cast<double>(onset.time) - static_cast<double>(kept.back().time) <
                static_cast<double>(gap)) {
            if (onset.strength > kept.back().strength) kept.back() = onset;
        } else {
            kept.push_back(onset);
        }
    }
    return kept;
}

struct Piece {
    std::string name;
    std::vector<double> notes;  // note starts in seconds, chords as one
    std::vector<float> mono;    // the rendered mix
};

// Renders the program's song, mixes it to mono and reads its note starts.
std::optional<Piece> render_piece(const std::string& name, const SongProgram& program) {
    SongRenderRequest request;
    request.song = program.entry;
    auto rendered = render_song(program, request);
    if (!rendered) return std::nullopt;
    auto frames = mix_frames(*rendered, std::uint64_t{44100} * 3600);
    if (!frames) return std::nullopt;
    const std::vector<float> stereo = mix_song(*rendered, *frames);
    Piece piece{name, {}, std::vector<float>(stereo.size() / 2)};
    for (std::size_t i = 0; i < piece.mono.size(); ++i)
        piece.mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    const DocumentBank bank(program);
    std::vector<double> starts;
    for (const Layer* layer : rendered->layers) {
        auto notes = layer_notes(bank, *layer);
        if (!notes) continue;
        for (const PlacedNote& placed : *notes)
            starts.push_back(rendered->tempo.seconds_at(placed.note.start));
    }
    std::sort(starts.begin(), starts.end());
    for (const double start : starts) {
        if (piece.notes.empty() || start - piece.notes.back() >= chord_window)
            piece.notes.push_back(start);
    }
    return piece;
}

// A single-track file at 120 bpm (480 ticks a beat, 0.5 s) from (tick, key,
// length in ticks, channel) notes.
struct NoteAt {
    std::uint32_t tick;
    int key;
    std::uint32_t length;
    int channel;
};

std::vector<std::uint8_t> midi_of(std::vector<NoteAt> notes,
                                  std::vector<std::pair<int, int>> programs) {
    struct Event {
        std::uint32_t tick;
        bool on;
        int key;
        int channel;
    };
    std::vector<Event> events;
    for (const NoteAt& n : notes) {
        events.push_back({n.tick, true, n.key, n.channel});
        events.push_back({n.tick + n.length, false, n.key, n.channel});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick < b.tick || (a.tick == b.tick && !a.on && b.on);
    });
    test::TrackBytes t;
    t.tempo(0, 500000);
    for (const auto& [channel, program] : programs) t.program(0, channel, program);
    std::uint32_t now = 0;
    for (const Event& e : events) {
        if (e.on)
            t.on(e.tick - now, e.channel, e.key, 100);
        else
            t.off(e.tick - now, e.channel, e.key);
        now = e.tick;
    }
    t.end();
    return test::midi_file({t}, 480);
}

std::vector<Piece> synthetic_pieces() {
    std::uint32_t seed = 99;
    const auto draw = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    {  // A piano melody in eighths with rests.
        std::vector<NoteAt> notes;
        for (std::uint32_t step = 0; step < 160; ++step)
            if (draw(5) != 0) notes.push_back({step * 240, 60 + draw(24), 220, 0});
        files.emplace_back("piano melody", midi_of(notes, {{0, 0}}));
    }
    {  // Chords on the strings every half beat, a bass under them.
        std::vector<NoteAt> notes;
        for (std::uint32_t step = 0; step < 80; ++step) {
            const int root = 48 + draw(12);
            for (const int i : {0, 4, 7}) notes.push_back({step * 240, root + i, 230, 0});
            if (step % 2 == 0) notes.push_back({step * 240, root - 12, 460, 1});
        }
        files.emplace_back("chords and bass", midi_of(notes, {{0, 48}, {1, 33}}));
    }
    {  // Marimba runs in triplet eighths (0.167 s apart).
        std::vector<NoteAt> notes;
        for (std::uint32_t step = 0; step < 180; ++step)
            notes.push_back({step * 160, 60 + static_cast<int>(step % 12) + draw(3), 150, 0});
        files.emplace_back("marimba runs", midi_of(notes, {{0, 12}}));
    }
    {  // Drums: kick, snare and hats on a grid of eighths.
        std::vector<NoteAt> notes;
        for (std::uint32_t step = 0; step < 128; ++step) {
            const int key = step % 4 == 0 ? 36 : step % 4 == 2 ? 38 : 42;
            notes.push_back({step * 240, key, 100, 9});
        }
        files.emplace_back("drums", midi_of(notes, {}));
    }
    {  // A melody with an accompaniment that answers it 60 to 100 ms later.
        std::vector<NoteAt> notes;
        for (std::uint32_t step = 0; step < 64; ++step) {
            const std::uint32_t at = step * 480;
            notes.push_back({at, 67 + draw(12), 400, 0});
            notes.push_back(
                {at + 58 + static_cast<std::uint32_t>(draw(40)), 48 + draw(12), 380, 1});
        }
        files.emplace_back("answered melody", midi_of(notes, {{0, 73}, {1, 0}}));
    }
    std::vector<Piece> out;
    for (const auto& [name, bytes] : files) {
        auto program = program_from_bytes(bytes);
        if (!program) continue;
        if (auto piece = render_piece(name, *program)) out.push_back(*std::move(piece));
    }
    return out;
}

std::vector<Piece> real_pieces() {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(pieces)) {
        for (const auto& entry : std::filesystem::directory_iterator(pieces))
            if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Piece> out;
    double seconds = 0.0;
    for (const auto& file : files) {
        if (seconds >= real_music_seconds) break;
        auto program = midi::program(file);
        if (!program) continue;
        if (auto piece = render_piece(file.filename().string(), *program)) {
            seconds += static_cast<double>(piece->mono.size()) / 44100.0;
            out.push_back(*std::move(piece));
        }
    }
    return out;
}

void measure(benchmark::State& state, const std::vector<Piece>& set, const char* label) {
    if (set.empty()) {
        state.SkipWithError("no pieces rendered");
        return;
    }
    Score now;
    Score before;
    double seconds = 0.0;
    for (auto _ : state) {
        now = {};
        before = {};
        seconds = 0.0;
        for (const Piece& piece : set) {
            const std::vector<Onset> candidates = recording::detect(piece.mono, 44100, 0.0f);
            now.add(
                score(piece.notes, recording::merge_close(candidates, recording::game_min_gap)));
            before.add(score(piece.notes,
                             merge_keeping_stronger_time(candidates, recording::game_min_gap)));
            seconds += static_cast<double>(piece.mono.size()) / 44100.0;
        }
    }
    state.counters["F"] = now.f();
    state.counters["F before"] = before.f();
    state.counters["notes"] = static_cast<double>(now.notes);
    state.counters["music s"] = seconds;
    fmt::print(
        "{} ({} pieces, {:.0f} s, {} notes): F {:.3f} with the onset at the attack, "
        "{:.3f} keeping the stronger onset's time (target F >= {:.2f}: {})\n",
        label, set.size(), seconds, now.notes, now.f(), before.f(), target_f,
        now.f() >= target_f ? "met" : "not met");
}

void BM_OnsetQualitySynthetic(benchmark::State& state) {
    measure(state, synthetic_pieces(), "synthetic pieces");
}

void BM_OnsetQualityRealMusic(benchmark::State& state) {
    measure(state, real_pieces(), "openmsx pieces");
}

BENCHMARK(BM_OnsetQualitySynthetic)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_OnsetQualityRealMusic)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace velorin

BENCHMARK_MAIN();
