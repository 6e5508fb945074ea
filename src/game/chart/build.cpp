/*
 * Turns layers of a loaded song into charts of timed notes. A layer's tones are sorted by beat,
 * merged and converted to seconds through the tempo; a looping layer is then repeated to the
 * song's end and its lanes are set again. For a song file, the layer comes from its settings, the
 * usual lead or an automatic pick, and easy and hard layers take the same route. The notes for a
 * difficulty are chosen afterwards from the finished chart.
 */
#include "game/chart/build.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/text.hpp"
#include "game/chart/lanes.hpp"
#include "game/chart/percussion.hpp"
#include "game/chart/settings.hpp"
#include "game/chart/tones.hpp"
#include "io/propagate.hpp"
#include "song/expand/program_index.hpp"
#include "song/track/multisong/length_limit.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

constexpr float merge_beats = 0.001f;
// Slack in beats for rounding at the loop's edges, since note times go from beats to seconds and
// back.
constexpr float loop_margin = 0.0001f;
constexpr float pick_gap = 0.1f;

// Orders floats totally: -NaN < -inf < … < -0 < +0 < … < inf < NaN.
std::int32_t total_order_key(float value) {
    std::int32_t bits = std::bit_cast<std::int32_t>(value);
    // Non-negative floats already order like their bits. For negative ones the shift gives all
    // ones, so every bit but the sign flips and larger magnitudes sort lower: -1.0 goes from
    // 0xbf800000 to 0xc07fffff.
    return bits ^ ((bits >> 31) & 0x7fffffff);
}

bool higher_pitch(float candidate, float kept) {
    // A NaN never replaces a kept pitch, while any number replaces a kept NaN.
    if (std::isnan(candidate)) return false;
    return std::isnan(kept) || candidate > kept;
}

// The chart of one layer as it is written (no loop unrolling).
[[nodiscard]] std::expected<Chart, GameError> layer_chart(const ProgramIndex& index,
                                                          const Layer& layer,
                                                          const EntryTiming& timing,
                                                          std::string_view name) {
    const SongProgram& program = index.program();
    VELORIN_TRY(tones, layer_tones(index, layer));
    // Merging looks only at the last kept note, so tones must be in beat order. The integer keys
    // keep the comparison valid even for NaN beats, which a plain less-than would not.
    std::stable_sort(tones->begin(), tones->end(), [](const ChartTone& a, const ChartTone& b) {
        return total_order_key(a.beat) < total_order_key(b.beat);
    });
    std::vector<Placed> kept;
    kept.reserve(tones->size());
    for (const ChartTone& tone : *tones) {
        // Distance is measured from the kept note's own beat, which never moves, so a run of close
        // tones cannot chain together: of 1.0, 1.0006 and 1.0012 the second merges and the third
        // stays. A merged note has the first beat and the highest pitch.
        if (!kept.empty() && std::fabs(tone.beat - kept.back().beat) < merge_beats) {
            if (higher_pitch(tone.pitch, kept.back().pitch)) kept.back().pitch = tone.pitch;
            continue;
        }
        kept.push_back(Placed{tone.beat, tone.pitch});
    }
    Chart chart;
    chart.title =
        program.document.meta.title.empty() ? std::string(name) : program.document.meta.title;
    chart.author = program.document.meta.author;
    chart.length = static_cast<float>(timing.tempo.seconds_at(timing.length));
    chart.notes.reserve(kept.size());
    for (const Placed& note : kept) {
        chart.notes.push_back(
            ChartNote{0, static_cast<float>(timing.tempo.seconds_at(note.beat)), note.pitch});
    }
    // Comes last because notes are created with lane 0 and get their lanes together.
    relane(chart);
    return chart;
}

// Repeats the loop of a looping layer over the whole song: the first pass up
// to the loop length, then the part after the skip again and again.
[[nodiscard]] std::expected<void, GameError> unroll(Chart& chart, float loop_length, float skip,
                                                    const EntryTiming& timing) {
    const float length = loop_length;
    // A skip of the whole loop length or more leaves nothing to repeat, so only the first pass
    // remains.
    const float start = std::clamp(skip, 0.0f, length);
    const float repeat = length - start;
    const float end = timing.length - loop_margin;

    std::vector<ChartNote> first;
    std::vector<float> beats;
    for (const ChartNote& note : chart.notes) {
        // Loop lengths are in beats but chart notes hold seconds, so each time is taken back
        // through the tempo.
        const float beat = static_cast<float>(timing.tempo.beat_at(note.time));
        if (beat < length - loop_margin) {
            first.push_back(note);
            beats.push_back(beat);
        }
    }
    std::vector<ChartNote> notes = first;
    const bool repeats =
        std::any_of(beats.begin(), beats.end(), [&](float b) { return b >= start - loop_margin; });
    // A repeat of almost nothing would hardly move the offset forward, and with no note in the
    // repeated part the passes would add nothing.
    if (repeat > loop_margin && repeats) {
        for (std::uint64_t k = 0;; ++k) {
            // With length 8 and skip 2, passes begin at beats 8, 14, 20 and so on, so a note at
            // beat 3 returns at 9 and 15. Multiplying by k avoids the rounding error that repeated
            // adding would build up.
            const float offset = length + static_cast<float>(k) * repeat;
            // Written as a negation so that a NaN also ends the loop.
            if (!(offset < end)) break;
            for (std::size_t i = 0; i < first.size(); ++i) {
                const float b = beats[i];
                // Leaves out notes from the skipped opening and copies that would fall at or past
                // the song's end.
                if (!(b >= start - loop_margin) || !(b + offset - start < end)) continue;
                // Checked before each copy, so a tiny repeat in a long song ends in an error and
                // not in unbounded memory use.
                if (notes.size() >= max_unrolled_notes)
                    return std::unexpected(GameError{too_many_unrolled()});
                ChartNote copy = first[i];
                copy.time = static_cast<float>(timing.tempo.seconds_at(b + offset - start));
                notes.push_back(copy);
            }
        }
    }
    chart.notes = std::move(notes);
    // The copies carry lanes worked out for the first pass alone, so the whole sequence is laned
    // again.
    relane(chart);
    return {};
}

[[nodiscard]] std::expected<Chart, GameError> unrolled_chart(const ProgramIndex& index,
                                                             const Layer& layer,
                                                             const EntryTiming& timing,
                                                             std::string_view name) {
    auto chart = layer_chart(index, layer, timing, name);
    if (!chart) return chart;
    // A loop without a positive length is charted once, as written.
    if (layer.loop && layer.loop->length > 0) {
        if (auto unrolled = unroll(*chart, layer.loop->length, layer.loop->skip, timing);
            !unrolled) {
            return std::unexpected(unrolled.error());
        }
    }
    return chart;
}

}  // namespace

[[nodiscard]] std::expected<EntryTiming, GameError> entry_timing(const SongProgram& program) {
    const Song* song = program.resolve_song(program.entry);
    if (!song) return std::unexpected(GameError{"entry song missing"});
    const auto length = program.song_length(program.entry);
    if (!length) return std::unexpected(GameError{"song length unknown"});
    // Called only for its error; the seconds themselves are not used.
    if (auto seconds = checked_song_seconds(program, program.entry); !seconds)
        return std::unexpected(seconds.error());
    return EntryTiming{*length, song->tempo.resolve(std::nullopt, *length)};
}

[[nodiscard]] std::expected<Chart, GameError> chart_from_program(const SongProgram& program,
                                                                 std::string_view name) {
    const Layer* lead = program.resolve_layer(chart_layer);
    if (!lead) return std::unexpected(GameError{"no " + std::string(chart_layer) + " layer"});
    VELORIN_TRY(timing, entry_timing(program));
    // Charts the layer as written, without repeating its loop, unlike chart_from_layer.
    return layer_chart(ProgramIndex(program), *lead, *timing, name);
}

// Another layer than "Lead" is charted as if it were the program's "Lead", but
// it is expanded where it stands, so that its placements of other layers (even
// of the real "Lead") resolve as they sound.
[[nodiscard]] std::expected<Chart, GameError> chart_from_layer(const SongProgram& program,
                                                               std::string_view layer,
                                                               std::string_view name) {
    const Layer* chosen = program.resolve_layer(layer);
    if (!chosen) return std::unexpected(GameError{"no layer named " + std::string(layer)});
    VELORIN_TRY(timing, entry_timing(program));
    return unrolled_chart(ProgramIndex(program), *chosen, *timing, name);
}

// The song's timing and look-ups are made once for all its layers, so that a
// song of thousands of layers (a MIDI file of many tracks) stays linear.
// Percussion is charted only when no other layer has notes; among the
// others, the busiest does not simply win (a bass line is busier than its
// tune): of the layers with at least half the busiest one's notes, the one
// of the highest average pitch does, the first of equals.
std::optional<std::string> pick_layer(const SongProgram& program, std::string_view name) {
    const Song* song = program.resolve_song(program.entry);
    if (!song) return std::nullopt;
    const auto timing = entry_timing(program);
    if (!timing) return std::nullopt;
    const ProgramIndex index(program);
    struct Candidate {
        // Points into the song's own layer list, so it holds while the program lives; the chosen
        // name is copied on return.
        const std::string* name;
        std::size_t count;
        double pitch;
        bool percussion;
    };
    std::vector<Candidate> candidates;
    for (const std::string& layer_name : song->layers) {
        const Layer* layer = index.find_layer(layer_name);
        // Missing and muted layers are passed over, and so are those that fail to chart, so one
        // bad layer does not stop the pick.
        if (!layer || layer->mute) continue;
        auto chart = unrolled_chart(index, *layer, *timing, name);
        if (!chart) continue;
        // Counted after thinning, so that densely packed notes do not make a layer look busier.
        const Chart thinned = thin(*chart, pick_gap);
        if (thinned.notes.empty()) continue;
        double sum = 0;
        for (const ChartNote& note : thinned.notes) sum += note.pitch;
        const std::size_t count = thinned.notes.size();
        candidates.push_back(
            {&layer_name, count, sum / static_cast<double>(count), is_percussion(index, *layer)});
    }
    // Also true when there are no candidates; best then stays null and nothing is picked.
    const bool drums_only = std::all_of(candidates.begin(), candidates.end(),
                                        [](const Candidate& c) { return c.percussion; });
    std::size_t busiest = 0;
    for (const Candidate& c : candidates) {
        if (c.percussion == drums_only) busiest = std::max(busiest, c.count);
    }
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates) {
        // Doubling the count avoids rounding half of an odd number: with 41 as the busiest, 21
        // notes qualify and 20 do not.
        if (c.percussion != drums_only || 2 * c.count < busiest) continue;
        if (!best || c.pitch > best->pitch) best = &c;
    }
    if (!best) return std::nullopt;
    return *best->name;
}

std::string song_name(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    // The name can become the chart's title, so a stem that is not valid UTF-8 is replaced.
    return is_valid_utf8(stem) ? stem : std::string("song");
}

[[nodiscard]] std::expected<Chart, GameError> program_chart(const std::filesystem::path& path,
                                                            const SongProgram& program) {
    VELORIN_TRY(settings, ChartSettings::for_song(path));
    const std::string name = song_name(path);
    std::string layer;
    // A layer named in the settings is final: if it does not exist, charting fails and no other
    // layer is tried.
    if (settings->layer) {
        layer = *settings->layer;
    } else if (program.resolve_layer(chart_layer)) {
        layer = std::string(chart_layer);
    } else if (auto picked = pick_layer(program, name)) {
        layer = *picked;
    } else {
        return std::unexpected(GameError{"no layer has notes"});
    }
    // The main, easy and hard layers all pass through here, so a minimum gap from the settings
    // thins each of them.
    const auto charted = [&](const std::string& from) -> std::expected<Chart, GameError> {
        VELORIN_TRY(chart, chart_from_layer(program, from, name));
        if (settings->min_gap) return thin(*chart, *settings->min_gap);
        return chart;
    };
    VELORIN_TRY(chart, charted(layer));
    if (settings->easy_layer) {
        // A failing easy layer fails the whole chart. Only its notes are taken; title, author and
        // length stay those of the main layer.
        VELORIN_TRY(easy, charted(*settings->easy_layer));
        chart->easy_notes = std::move(easy->notes);
    }
    if (settings->hard_layer) {
        VELORIN_TRY(hard, charted(*settings->hard_layer));
        chart->hard_notes = std::move(hard->notes);
    }
    return chart;
}

Chart chart_for(const Chart& chart, Difficulty difficulty, const Config& config) {
    const std::optional<std::vector<ChartNote>>* own = nullptr;
    if (difficulty == Difficulty::easy) own = &chart.easy_notes;
    if (difficulty == Difficulty::hard) own = &chart.hard_notes;
    // A difficulty without notes of its own, or one that is neither easy nor hard, plays the main
    // notes. This is a copy, so the stored chart stays whole for other difficulties.
    Chart played{chart.title, own && *own ? **own : chart.notes, chart.length, chart.author};
    // Applies to a difficulty's own notes too, on top of any thinning from the song's settings.
    if (const auto gap = config.min_gap(difficulty)) return thin(played, *gap);
    return played;
}

}  // namespace velorin
