#include "game/chart/flatten.hpp"

#include <algorithm>
#include <cmath>

#include "song/note/layer.hpp"
#include "song/note/note.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

// The override aimed at each note (the first one given for its index), looked
// up once per placement so that long override lists stay linear.
std::vector<const NoteOverride*> overrides_by_note(PlacementContext context, std::size_t count) {
    std::vector<const NoteOverride*> table;
    if (!context.overrides || context.overrides->empty()) return table;
    table.assign(count, nullptr);
    for (auto it = context.overrides->rbegin(); it != context.overrides->rend(); ++it) {
        if (it->index < count) table[it->index] = &*it;
    }
    return table;
}

bool trimmed_away(PlacementContext context, std::size_t index) {
    if (!context.trim) return false;
    const std::uint64_t from = context.trim->from;
    return index < from || index >= from + context.trim->count;
}

// The highest pitch a note sounds: its own or one of its chord's.
float top_offset(const Note& note) {
    float top = 0;
    for (const float offset : note.chord) top = std::max(top, offset);
    return top;
}

// Places the notes as written, with the placement's overrides, trim and skips.
std::expected<void, std::string> push_notes(const std::vector<Note>& notes, float beat_offset, float pitch_offset,
                                            PlacementContext context, std::vector<Tone>& out) {
    const auto changes = overrides_by_note(context, notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (trimmed_away(context, i)) continue;
        const NoteOverride* change = changes.empty() ? nullptr : changes[i];
        if (change && change->skip) continue;
        if (out.size() >= max_placed_notes) {
            return std::unexpected("the chart places more than " + std::to_string(max_placed_notes) + " notes");
        }
        const Note* note = &notes[i];
        Note changed;
        if (change) {
            changed = *note;
            changed.apply_override(*change);
            note = &changed;
        }
        out.push_back(Tone{note->start + beat_offset, note->duration(), note->pitch + top_offset(*note) + pitch_offset});
    }
    return {};
}

}  // namespace

float groove_beat(float beat, float amount, float period) {
    const float pair = 2 * period;
    float u = std::fmod(beat, pair);
    if (u < 0) u += pair;
    const float v = u < period ? (1 + amount) * u : (u - period) * (1 - amount) + period * (1 + amount);
    return beat - u + v;
}

std::expected<void, std::string> flatten(const SongProgram& program, const Layer& layer, float beat_offset,
                                         float pitch_offset, PlacementContext context,
                                         std::vector<std::string>& stack, std::vector<Tone>& out) {
    const std::size_t first = out.size();
    if (auto placed = push_notes(layer.notes, beat_offset, pitch_offset, context, out); !placed) return placed;
    for (const MotifInstance& placement : layer.motifs) {
        const Motif* motif = program.resolve_motif(placement.motif);
        if (!motif) return std::unexpected("unknown motif " + placement.motif);
        auto placed = push_notes(motif->notes, placement.start + beat_offset, placement.transpose + pitch_offset,
                                 PlacementContext{&placement.overrides, placement.trim ? &*placement.trim : nullptr},
                                 out);
        if (!placed) return placed;
    }
    // The groove moves this layer's own and motif notes, not its subtracks'.
    if (layer.swing && layer.swing->grid > 0 && std::isfinite(layer.swing->grid)) {
        const float amount = layer.swing->amount;
        const float period = layer.swing->grid;
        for (std::size_t i = first; i < out.size(); ++i) {
            Tone& tone = out[i];
            const float start = groove_beat(tone.beat, amount, period);
            const float end = groove_beat(tone.beat + tone.duration, amount, period);
            tone.beat = start;
            tone.duration = std::max(end - start, 0.0f);
        }
    }
    for (const SubtrackInstance& placement : layer.subtracks) {
        if (std::find(stack.begin(), stack.end(), placement.layer) != stack.end()) {
            return std::unexpected("cyclic subtrack " + placement.layer);
        }
        const Layer* inner = program.resolve_layer(placement.layer);
        if (!inner) return std::unexpected("unknown layer " + placement.layer);
        stack.push_back(placement.layer);
        auto placed = flatten(program, *inner, placement.start + beat_offset, placement.transpose + pitch_offset,
                              PlacementContext{&placement.overrides, placement.trim ? &*placement.trim : nullptr},
                              stack, out);
        stack.pop_back();
        if (!placed) return placed;
    }
    return {};
}

}  // namespace velorin
