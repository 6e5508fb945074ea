/*
 * Expands a layer into a flat list of tones. flatten adds the layer's own notes and motif
 * placements, bends them by its groove, then recurses into each subtrack and moves the finished
 * result by its placement. One FlattenState travels through the whole recursion to detect cycles
 * and bound the total work. layer_tones starts the expansion and folds chord tops into the pitches
 * at the end, while unroll_tones repeats an expanded loop over a song's length.
 */
#include "game/chart/flatten.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "song/note/layer.hpp"
#include "song/note/note.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

std::string too_many() { return "the chart places more than " + std::to_string(max_placed_notes) + " notes"; }

// The override aimed at each note (the first one given for its index), looked
// up once per placement so that long override lists stay linear.
std::vector<const NoteOverride*> overrides_by_note(PlacementContext context, std::size_t count) {
    // An empty table means that no note is overridden. The pointers refer into the context's list,
    // which must outlive the table.
    std::vector<const NoteOverride*> table;
    if (!context.overrides || context.overrides->empty()) return table;
    table.assign(count, nullptr);
    // Walking backwards lets the first override for an index be written last, and so win. Indexes
    // past the notes are ignored.
    for (auto it = context.overrides->rbegin(); it != context.overrides->rend(); ++it) {
        if (it->index < count) table[it->index] = &*it;
    }
    return table;
}

bool trimmed_away(const PlacementTrim* trim, std::size_t index) {
    if (!trim) return false;
    const std::uint64_t from = trim->from;
    // From 2 with count 3 keeps indexes 2, 3 and 4, counted in the written list before any skips.
    return index < from || index >= from + trim->count;
}

// A note with a chord sounds one note per offset (and not the written pitch
// itself), so the highest of them is its largest offset; 0 without a chord.
float top_offset(const Note& note) {
    // The flag lets a chord lie wholly below the written pitch: offsets -7 and -3 give -3, not the
    // initial 0.
    bool any = false;
    float top = 0;
    for (const float offset : note.chord) {
        if (std::isnan(offset)) continue;
        if (!any || offset > top) top = offset;
        any = true;
    }
    return top;
}

// Steps per period of the named tuning; unknown names count as the default
// tuning here (playback reports them).
std::int32_t period_of(const SongProgram& program, const std::optional<std::string>& tuning, std::int32_t fallback) {
    if (!tuning) return fallback;
    const Tuning* found = program.resolve_tuning(*tuning);
    if (!found) return fallback;
    // The result is at least 1, and the upper bound fits a 32-bit integer.
    return static_cast<std::int32_t>(std::clamp<std::size_t>(found->step_count(), 1, 1u << 20));
}

// A pitch rounded to a whole step and moved to the nearest slot of the scale.
float snapped(float pitch, const Scale& scale, std::int32_t period) {
    if (!std::isfinite(pitch)) return pitch;
    // Half the integer range keeps the cast below defined for huge pitches and leaves headroom
    // around the value.
    constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min() / 2);
    constexpr float highest = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
    const float whole = std::clamp(std::round(pitch), lowest, highest);
    return static_cast<float>(scale.snap(static_cast<std::int32_t>(whole), period));
}

struct Placement {
    float start = 0;
    float transpose = 0;
    // Empty when the placement names no tuning or an unknown one; the tone then keeps the period
    // it came with.
    std::optional<std::int32_t> period;  // of the placement's own tuning
    const Scale* snap = nullptr;
};

Placement placement_of(const SongProgram& program, float start, float transpose,
                       const std::optional<std::string>& tuning, const std::optional<std::string>& snap) {
    Placement placement{start, transpose, std::nullopt, nullptr};
    if (tuning && program.resolve_tuning(*tuning)) placement.period = period_of(program, tuning, 12);
    if (snap) placement.snap = program.resolve_scale(*snap);
    return placement;
}

// Moves a tone by its placement: start, transposition, tuning and snap.
void place(Tone& tone, const Placement& placement) {
    tone.beat += placement.start;
    // The order matters: snapping comes last so that the transposed pitch lands on the scale, and
    // it uses the placement's period if there is one. The chord offset is left as it is.
    tone.pitch += placement.transpose;
    if (placement.period) tone.period = *placement.period;
    if (placement.snap) tone.pitch = snapped(tone.pitch, *placement.snap, tone.period);
}

// Places notes as written, with the placement's overrides, trim and skips.
std::expected<void, std::string> push_notes(const std::vector<Note>& notes, PlacementContext context,
                                            const Placement& placement, std::int32_t period, FlattenState& state,
                                            std::vector<Tone>& out) {
    const auto changes = overrides_by_note(context, notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (trimmed_away(context.trim, i)) continue;
        const NoteOverride* change = changes.empty() ? nullptr : changes[i];
        if (change && change->skip) continue;
        // The counters are shared by all levels, so the limits hold for the whole expansion.
        // Trimmed and skipped notes do not count.
        if (++state.placed > max_placed_notes || ++state.work > max_expansion_work) {
            return std::unexpected(too_many());
        }
        const Note* note = &notes[i];
        // Overrides go onto a copy, because the same motif or layer may be placed elsewhere
        // without them.
        Note changed;
        if (change) {
            changed = *note;
            changed.apply_override(*change);
            note = &changed;
        }
        Tone tone{note->start, note->duration(), note->pitch, top_offset(*note), period};
        place(tone, placement);
        out.push_back(tone);
    }
    return {};
}

}  // namespace

float groove_beat(float beat, float amount, float period) {
    const float pair = 2 * period;
    // fmod keeps the sign of the beat, so negative beats are shifted into the pair: with a pair of
    // 1, -0.25 becomes 0.75.
    float u = std::fmod(beat, pair);
    if (u < 0) u += pair;
    // The first half of each pair is stretched and the second squeezed, while the pair's ends stay
    // put. With period 0.5 and amount 0.2, beat 1.5 moves to 1.6 and 1.75 to 1.8, but 2 stays at
    // 2.
    const float v = u < period ? (1 + amount) * u : (u - period) * (1 - amount) + period * (1 + amount);
    return beat - u + v;
}

std::expected<void, std::string> flatten(const SongProgram& program, const Layer& layer, PlacementContext context,
                                         FlattenState& state, std::vector<Tone>& out) {
    const std::int32_t period = period_of(program, layer.tuning, 12);
    // Tones from here on belong to this call; the groove must not touch what the caller already
    // had in the list.
    const std::size_t first = out.size();
    // The context's overrides and trim reach only the layer's own notes, not its motifs or
    // subtracks.
    if (auto placed = push_notes(layer.notes, context, Placement{}, period, state, out); !placed) return placed;
    for (const MotifInstance& instance : layer.motifs) {
        const Motif* motif = program.resolve_motif(instance.motif);
        if (!motif) return std::unexpected("unknown motif " + instance.motif);
        const Placement placement =
            placement_of(program, instance.start, instance.transpose, instance.tuning, instance.snap);
        const PlacementContext motif_context{&instance.overrides, instance.trim ? &*instance.trim : nullptr};
        if (auto placed = push_notes(motif->notes, motif_context, placement, period, state, out); !placed) {
            return placed;
        }
    }
    // The groove moves this layer's own and motif notes, not its subtracks'.
    if (layer.swing && layer.swing->grid > 0 && std::isfinite(layer.swing->grid)) {
        const float amount = layer.swing->amount;
        const float grid = layer.swing->grid;
        for (std::size_t i = first; i < out.size(); ++i) {
            Tone& tone = out[i];
            const float start = groove_beat(tone.beat, amount, grid);
            // Both ends are moved, so durations change with the groove. Amounts beyond 1 either
            // way can reverse the ends, hence the floor of zero.
            const float end = groove_beat(tone.beat + tone.duration, amount, grid);
            tone.beat = start;
            tone.duration = std::max(end - start, 0.0f);
        }
    }
    std::vector<Tone> nested;
    for (const SubtrackInstance& instance : layer.subtracks) {
        // The stack holds only the layers on the current path, so placing one layer twice side by
        // side is allowed.
        if (std::find(state.stack.begin(), state.stack.end(), instance.layer) != state.stack.end()) {
            return std::unexpected("cyclic subtrack " + instance.layer);
        }
        const Layer* inner = program.resolve_layer(instance.layer);
        if (!inner) return std::unexpected("unknown layer " + instance.layer);
        // The top layer counts towards the depth, as its name is already on the stack.
        if (state.stack.size() >= max_subtrack_depth) {
            return std::unexpected("subtracks of layer " + state.stack.front() + " nest deeper than " +
                                   std::to_string(max_subtrack_depth) + " layers");
        }
        nested.clear();
        state.stack.push_back(instance.layer);
        auto placed = flatten(program, *inner,
                              PlacementContext{&instance.overrides, instance.trim ? &*instance.trim : nullptr}, state,
                              nested);
        // Popped before the error check, so the stack is balanced on either outcome.
        state.stack.pop_back();
        if (!placed) return placed;
        // Tones are charged again at each level they climb: 1000 notes three levels down cost 1000
        // when placed and 3000 on the way up. The placed count alone would miss this copying.
        state.work += nested.size();
        if (state.work > max_expansion_work) return std::unexpected(too_many());
        const Placement placement =
            placement_of(program, instance.start, instance.transpose, instance.tuning, instance.snap);
        // The inner layer's groove is already applied in its own beats, so the placement's start
        // shifts the swung pattern as a whole.
        for (Tone& tone : nested) place(tone, placement);
        out.insert(out.end(), nested.begin(), nested.end());
    }
    return {};
}

std::expected<void, std::string> unroll_tones(std::vector<Tone>& tones, float loop_length, float skip,
                                              float song_length) {
    constexpr float margin = 0.0001f;
    const float length = loop_length;
    // The length must not be negative, or the clamp's bounds would be reversed. A skip at or past
    // it disables repetition.
    const float start = std::clamp(skip, 0.0f, length);
    const float repeat = length - start;
    const float end = song_length - margin;
    std::vector<Tone> first;
    for (const Tone& tone : tones) {
        if (!(tone.beat < length - margin)) continue;
        Tone kept = tone;
        // In a loop of 4 beats, a tone on beat 3 lasting 2 is cut to 1, and its repeats inherit
        // the cut.
        kept.duration = std::clamp(length - tone.beat, 0.0f, tone.duration);
        first.push_back(kept);
    }
    std::vector<Tone> out = first;
    // If no tone starts in the repeated part, passes would run without adding anything or reaching
    // the limit.
    const bool repeats =
        std::any_of(first.begin(), first.end(), [&](const Tone& tone) { return tone.beat >= start - margin; });
    if (repeat > margin && repeats) {
        for (std::uint64_t k = 0;; ++k) {
            // With length 4 and skip 1, passes start at 4, 7, 10 and so on; a tone on beat 2
            // returns at 5 and 8.
            const float offset = length + static_cast<float>(k) * repeat;
            if (!(offset < end)) break;
            for (const Tone& tone : first) {
                if (!(tone.beat >= start - margin) || !(tone.beat + offset - start < end)) continue;
                if (out.size() >= max_placed_notes) return std::unexpected(too_many());
                Tone copy = tone;
                copy.beat = tone.beat + offset - start;
                out.push_back(copy);
            }
        }
    }
    // The input is replaced only on success, so a failed call leaves it unchanged.
    tones = std::move(out);
    return {};
}

std::expected<std::vector<Tone>, std::string> layer_tones(const SongProgram& program, const Layer& layer,
                                                          std::string_view name) {
    std::vector<Tone> tones;
    FlattenState state;
    // Seeding the stack with the top layer's name catches a subtrack that leads back to it.
    state.stack.push_back(std::string(name));
    if (auto flattened = flatten(program, layer, PlacementContext{}, state, tones); !flattened) {
        return std::unexpected(flattened.error());
    }
    // Added after all placements, so scales snap the note's own pitch and not its chord top.
    for (Tone& tone : tones) tone.pitch += tone.chord_top;
    return tones;
}

}  // namespace velorin
