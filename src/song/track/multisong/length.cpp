#include "song/track/multisong/length.hpp"

#include <limits>
#include <map>
#include <set>
#include <vector>

namespace velorin {

namespace {

// A placement with a trim or overrides is expanded note by note, touching at
// most this many notes; past that (or for plain placements) the memoised end of the
// placed material is used, which ignores nothing but trims and overrides.
constexpr std::size_t note_budget = 1u << 18;

float later(float a, float b) { return b > a ? b : a; }  // NaN never wins

// The end of material without notes: placing it adds nothing.
constexpr float no_notes = -std::numeric_limits<float>::infinity();

class LengthWalk {
public:
    explicit LengthWalk(const SongProgram& program) : program_(program) {}

    float layer_end(const Layer& layer) {
        if (auto found = ends_.find(&layer); found != ends_.end()) return found->second;
        if (!open_.insert(&layer).second) return no_notes;  // a cycle: cut here
        float end = no_notes;
        for (const Note& note : layer.notes) end = later(end, note.start + note.duration());
        for (const MotifInstance& placed : layer.motifs) {
            if (const Motif* motif = program_.resolve_motif(placed.motif)) {
                end = later(end, placed.start + placed_end(motif->notes, placed));
            }
        }
        for (const SubtrackInstance& placed : layer.subtracks) {
            if (const Layer* inner = program_.resolve_layer(placed.layer)) {
                end = later(end, placed.start + subtrack_end(*inner, placed));
            }
        }
        open_.erase(&layer);
        ends_.emplace(&layer, end);
        return end;
    }

private:
    template <class Placement>
    static float placed_end(const std::vector<Note>& notes, const Placement& placed) {
        float end = no_notes;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (placed.trim && (i < placed.trim->from || i - placed.trim->from >= placed.trim->count)) continue;
            if (const NoteOverride* change = placed.override_for(static_cast<std::uint32_t>(i))) {
                if (change->skip) continue;
                Note copy = notes[i];
                copy.apply_override(*change);
                end = later(end, copy.start + copy.duration());
            } else {
                end = later(end, notes[i].start + notes[i].duration());
            }
        }
        return end;
    }

    float subtrack_end(const Layer& inner, const SubtrackInstance& placed) {
        if (!placed.trim && placed.overrides.empty()) return layer_end(inner);
        std::vector<Note> flat;
        std::set<const Layer*> path;
        work_ = 0;
        if (flatten(inner, 0.0f, flat, path)) return placed_end(flat, placed);
        return layer_end(inner);
    }

    // The notes a layer plays, in expansion order (its own notes, then its
    // motifs, then its subtracks); false when the budget runs out.
    bool flatten(const Layer& layer, float offset, std::vector<Note>& out, std::set<const Layer*>& path) {
        if (!path.insert(&layer).second) return true;
        const auto push = [&](const Note& note, float start) {
            if (++work_ > note_budget) return false;
            out.push_back(note);
            out.back().start += start;
            return true;
        };
        for (const Note& note : layer.notes) {
            if (!push(note, offset)) return false;
        }
        for (const MotifInstance& placed : layer.motifs) {
            const Motif* motif = program_.resolve_motif(placed.motif);
            if (motif == nullptr) continue;
            for (std::size_t i = 0; i < motif->notes.size(); ++i) {
                if (placed.trim &&
                    (i < placed.trim->from || i - placed.trim->from >= placed.trim->count)) continue;
                Note note = motif->notes[i];
                if (const NoteOverride* change = placed.override_for(static_cast<std::uint32_t>(i))) {
                    if (change->skip) continue;
                    note.apply_override(*change);
                }
                if (!push(note, offset + placed.start)) return false;
            }
        }
        for (const SubtrackInstance& placed : layer.subtracks) {
            const Layer* inner = program_.resolve_layer(placed.layer);
            if (inner == nullptr) continue;
            std::vector<Note> nested;
            if (!flatten(*inner, 0.0f, nested, path)) return false;
            for (std::size_t i = 0; i < nested.size(); ++i) {
                if (++work_ > note_budget) return false;
                if (placed.trim &&
                    (i < placed.trim->from || i - placed.trim->from >= placed.trim->count)) continue;
                Note& note = nested[i];
                if (const NoteOverride* change = placed.override_for(static_cast<std::uint32_t>(i))) {
                    if (change->skip) continue;
                    note.apply_override(*change);
                }
                if (!push(note, offset + placed.start)) return false;
            }
        }
        path.erase(&layer);
        return true;
    }

    const SongProgram& program_;
    std::map<const Layer*, float> ends_;
    std::set<const Layer*> open_;
    std::size_t work_ = 0;  // notes touched by the current expansion
};

}  // namespace

float layer_end(const SongProgram& program, const Layer& layer) {
    return later(0.0f, LengthWalk(program).layer_end(layer));
}

std::optional<float> SongProgram::song_length(std::string_view name) const {
    const Song* song = resolve_song(name);
    if (song == nullptr) return std::nullopt;
    if (song->length) return *song->length;
    LengthWalk walk(*this);
    float end = 0.0f;
    for (const std::string& layer_name : song->layers) {
        if (const Layer* layer = resolve_layer(layer_name)) end = later(end, walk.layer_end(*layer));
    }
    return end;
}

}  // namespace velorin
