/*
 * Builds the piano chart from the tones of the chart layer. Pitches are rounded first, because the
 * keyboard's width and base are chosen from them; each tone is then folded onto a key and timed in
 * seconds. Sorting by start and key comes next, since both the removal of doubled notes and the
 * backward pass that shortens holds depend on that order.
 */
#include "game/piano/piano_chart.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "game/chart/build.hpp"
#include "game/chart/tones.hpp"
#include "game/piano/keyboard.hpp"
#include "io/propagate.hpp"
#include "song/expand/program_index.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

constexpr float same_start = 0.001f;  // seconds

// Maps a float to an integer that sorts the same way. Negative floats have bits that grow with
// their size, so all but the sign are flipped: −2 then comes before −1. Even a NaN gets a fixed
// place, which keeps the sort's comparison consistent.
std::int32_t total_order_key(float value) {
    std::int32_t bits = std::bit_cast<std::int32_t>(value);
    return bits ^ ((bits >> 31) & 0x7fffffff);
}

}  // namespace

[[nodiscard]] std::expected<PianoChart, GameError> piano_chart(const SongProgram& program,
                                                               float hold_min,
                                                               KeyboardWidth width) {
    const Layer* lead = program.resolve_layer(chart_layer);
    if (!lead) return std::unexpected(GameError{"no " + std::string(chart_layer) + " layer"});
    VELORIN_TRY(timing, entry_timing(program));

    VELORIN_TRY(flattened, layer_tones(ProgramIndex(program), *lead));
    std::vector<ChartTone>& tones = *flattened;
    // A looping Lead plays its loop over the whole song, as it sounds.
    if (lead->loop && lead->loop->length > 0) {
        VELORIN_TRY(unrolled,
                    unroll_tones(tones, lead->loop->length, lead->loop->skip, timing->length));
    }

    // pitches[i] belongs to tones[i], so the tones must be final, loop included, before this.
    std::vector<std::int32_t> pitches;
    pitches.reserve(tones.size());
    for (const ChartTone& tone : tones) pitches.push_back(round_pitch(tone.pitch));

    PianoChart chart;
    if (width == KeyboardWidth::WholeRange) chart.keys = whole_range_keys(pitches);
    chart.base = choose_base(pitches, chart.keys);
    chart.length = static_cast<float>(timing->tempo.seconds_at(timing->length));

    std::vector<PianoNote> notes;
    notes.reserve(tones.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const float start = static_cast<float>(timing->tempo.seconds_at(tones[i].beat));
        // The end is converted from its own beat, so a tempo change inside the tone counts.
        const float end =
            static_cast<float>(timing->tempo.seconds_at(tones[i].beat + tones[i].duration));
        const auto [key, moved] = fold(pitches[i], chart.base, chart.keys);
        if (moved) ++chart.moved;
        notes.push_back(PianoNote{end - start >= hold_min, end, key, start});
    }
    std::stable_sort(notes.begin(), notes.end(), [](const PianoNote& a, const PianoNote& b) {
        const auto ka = total_order_key(a.start);
        const auto kb = total_order_key(b.start);
        return ka != kb ? ka < kb : a.key < b.key;
    });

    // Two notes on one key that start together can only be played once.
    std::array<std::optional<float>, max_piano_keys> last_start{};
    for (const PianoNote& note : notes) {
        auto& last = last_start[note.key];
        // Compared with the last note kept, not the last one seen: of starts 1.0000, 1.0008 and
        // 1.0016 the second is dropped and the third stays.
        if (last && std::fabs(note.start - *last) <= same_start) continue;
        last = note.start;
        chart.notes.push_back(note);
    }

    // A hold must be let go a little before its key's next note.
    const float margin = hold_min / 2;
    std::array<std::optional<std::size_t>, max_piano_keys> next_on_key{};
    // Going backwards, next_on_key already holds the following note on the same key.
    for (std::size_t i = chart.notes.size(); i-- > 0;) {
        PianoNote& note = chart.notes[i];
        if (note.hold && next_on_key[note.key]) {
            const float next = chart.notes[*next_on_key[note.key]].start;
            if (note.end + margin > next) {
                // With hold_min 0.45 the margin is 0.225. A hold from 1.0 to 2.0 before a note at
                // 2.0 ends at 1.775; before a note at 1.5 it would end at 1.275, too short, and
                // becomes a tap. The end never falls before the start.
                note.end = std::max(next - margin, note.start);
                note.hold = note.end - note.start >= hold_min;
            }
        }
        next_on_key[note.key] = i;
    }
    return chart;
}

}  // namespace velorin
