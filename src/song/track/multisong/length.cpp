#include "song/track/multisong/length.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velorin {

namespace {

// A placement with a trim or overrides is expanded note by note. One walk
// touches at most this many notes in such expansions and nests at most this
// deep; past that a placement counts with the end of its whole material,
// which ignores only its trim and overrides. The budget is shared by the
// whole walk so that many trimmed placements of large material stay cheap.
constexpr std::size_t note_budget = 1u << 18;
constexpr std::size_t depth_budget = 256;
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

std::size_t saturating_add(std::size_t a, std::size_t b) { return a > unlimited - b ? unlimited : a + b; }

// How many notes of the placed material a placement must see to yield
// `wanted` kept notes: its trim ends the material it can keep, and every
// skipped note needs one more.
template <class Placement>
std::size_t needed_notes(const Placement& placed, std::size_t wanted) {
    std::size_t skips = 0;
    for (const NoteOverride& change : placed.overrides) skips += change.skip ? 1 : 0;
    std::size_t bound = saturating_add(placed.trim ? placed.trim->from : 0, saturating_add(wanted, skips));
    if (placed.trim) bound = std::min<std::size_t>(bound, std::size_t{placed.trim->from} + placed.trim->count);
    return bound;
}

float later(float a, float b) { return b > a ? b : a; }  // NaN never wins

// The end of material without notes: placing it adds nothing.
constexpr float no_notes = -std::numeric_limits<float>::infinity();

bool kept_by_trim(const std::optional<PlacementTrim>& trim, std::size_t index) {
    return !trim || (index >= trim->from && index - trim->from < trim->count);
}

// The latest end of the notes a placement takes from `notes`.
template <class Placement>
float placed_end(const std::vector<Note>& notes, const Placement& placed) {
    float end = no_notes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!kept_by_trim(placed.trim, i)) continue;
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

// The latest note end over any range of a motif's notes in logarithmic
// time, so that many placements of a long motif, trimmed or not, cost little.
class RangeEnds {
public:
    explicit RangeEnds(const std::vector<Note>& notes) {
        std::vector<float> ends;
        ends.reserve(notes.size());
        for (const Note& note : notes) ends.push_back(later(no_notes, note.start + note.duration()));
        levels_.push_back(std::move(ends));
        for (std::size_t width = 1; 2 * width <= notes.size(); width *= 2) {
            const std::vector<float>& below = levels_.back();
            std::vector<float> level(below.size() - width);
            for (std::size_t i = 0; i < level.size(); ++i) level[i] = later(below[i], below[i + width]);
            levels_.push_back(std::move(level));
        }
    }

    // The latest end of the notes lo .. hi - 1.
    float max(std::size_t lo, std::size_t hi) const {
        if (lo >= hi) return no_notes;
        std::size_t level = 0;
        while ((std::size_t{2} << level) <= hi - lo) ++level;
        const std::size_t width = std::size_t{1} << level;
        return later(levels_[level][lo], levels_[level][hi - width]);
    }

private:
    std::vector<std::vector<float>> levels_;  // level k: ends of runs of 2^k notes
};

// The latest end of the notes a motif placement plays: the range its trim
// keeps, where overridden notes count as changed (or not at all when skipped).
float motif_placed_end(const std::vector<Note>& notes, const RangeEnds& ends, const MotifInstance& placed) {
    const std::size_t size = notes.size();
    const std::size_t lo = placed.trim ? std::min<std::size_t>(placed.trim->from, size) : 0;
    const std::size_t hi =
        placed.trim ? std::min<std::size_t>(std::size_t{placed.trim->from} + placed.trim->count, size) : size;
    if (placed.overrides.empty()) return ends.max(lo, hi);
    // The first override of each index inside the range applies.
    std::vector<std::pair<std::size_t, const NoteOverride*>> changes;
    for (const NoteOverride& change : placed.overrides) {
        if (change.index >= lo && change.index < hi) changes.emplace_back(change.index, &change);
    }
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    float end = no_notes;
    std::size_t next = lo;
    for (const auto& [index, change] : changes) {
        if (index < next) continue;  // a later override of the same note
        end = later(end, ends.max(next, index));
        next = index + 1;
        if (change->skip) continue;
        Note copy = notes[index];
        copy.apply_override(*change);
        end = later(end, copy.start + copy.duration());
    }
    return later(end, ends.max(next, hi));
}

// Walks layers without recursion, so that a long chain of placements cannot
// exhaust the stack; each layer's end is computed once.
class LengthWalk {
public:
    explicit LengthWalk(const SongProgram& program) {
        // First entry of each name, as the look-ups find it, without a linear
        // scan per placement.
        for (const auto& entry : program.document.sections.layers.entries) layers_.try_emplace(entry.name, &entry.value);
        for (const auto& entry : program.document.sections.motifs.entries) motifs_.try_emplace(entry.name, &entry.value);
    }

    float layer_end(const Layer& root) {
        if (auto found = ends_.find(&root); found != ends_.end()) return found->second;
        std::vector<Frame> stack;
        open(root, stack);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const auto& subtracks = frame.layer->subtracks;
            if (frame.next == subtracks.size()) {
                const Frame done = frame;
                stack.pop_back();
                open_.erase(done.layer);
                ends_.emplace(done.layer, done.end);
                if (!stack.empty()) add_subtrack(stack.back(), done.end);
                continue;
            }
            const Layer* inner = find_layer(subtracks[frame.next].layer);
            ++frame.next;
            if (inner == nullptr || open_.contains(inner)) continue;  // unknown, or a cycle: cut here
            if (auto found = ends_.find(inner); found != ends_.end()) {
                add_subtrack(frame, found->second);
            } else {
                open(*inner, stack);  // `frame` may dangle from here on
            }
        }
        return ends_.at(&root);
    }

private:
    struct Frame {
        const Layer* layer;
        std::size_t next;  // index of the next subtrack placement to visit
        float end;         // latest end found so far
    };

    void open(const Layer& layer, std::vector<Frame>& stack) {
        open_.insert(&layer);
        float end = no_notes;
        for (const Note& note : layer.notes) end = later(end, note.start + note.duration());
        for (const MotifInstance& placed : layer.motifs) {
            if (const Motif* motif = find_motif(placed.motif)) {
                end = later(end, placed.start + motif_placed_end(motif->notes, range_ends(*motif), placed));
            }
        }
        stack.push_back(Frame{&layer, 0, end});
    }

    // How an expansion ended: all of it, stopped once it held the notes
    // asked for, or out of budget (the caller falls back to the plain end).
    enum class Expand { done, full, exhausted };

    // The subtrack placement just visited (frame.next - 1) ends `inner_end`
    // after its start, unless its trim or overrides say otherwise.
    void add_subtrack(Frame& frame, float inner_end) {
        const SubtrackInstance& placed = frame.layer->subtracks[frame.next - 1];
        float end = inner_end;
        if (placed.trim || !placed.overrides.empty()) {
            if (const Layer* inner = find_layer(placed.layer)) {
                std::vector<Note> flat;
                std::set<const Layer*> path;
                const std::size_t limit = needed_notes(placed, placed.trim ? placed.trim->count : unlimited);
                if (flatten(*inner, 0.0f, flat, path, limit) != Expand::exhausted) end = placed_end(flat, placed);
            }
        }
        frame.end = later(frame.end, placed.start + end);
    }

    // The notes a layer plays, in expansion order (its own notes, then its
    // motifs, then its subtracks), up to the first `limit` of them.
    Expand flatten(const Layer& layer, float offset, std::vector<Note>& out, std::set<const Layer*>& path,
                   std::size_t limit) {
        if (out.size() >= limit) return Expand::full;
        if (path.contains(&layer)) return Expand::done;
        if (path.size() >= depth_budget) return Expand::exhausted;
        path.insert(&layer);
        const Expand result = expand(layer, offset, out, path, limit);
        path.erase(&layer);
        return result;
    }

    Expand expand(const Layer& layer, float offset, std::vector<Note>& out, std::set<const Layer*>& path,
                  std::size_t limit) {
        const auto push = [&](const Note& note, float start) {
            if (++work_ > note_budget) return Expand::exhausted;
            out.push_back(note);
            out.back().start += start;
            return out.size() >= limit ? Expand::full : Expand::done;
        };
        for (const Note& note : layer.notes) {
            if (const Expand r = push(note, offset); r != Expand::done) return r;
        }
        for (const MotifInstance& placed : layer.motifs) {
            const Motif* motif = find_motif(placed.motif);
            if (motif == nullptr) continue;
            if (const Expand r = take(motif->notes, placed, offset, push); r != Expand::done) return r;
        }
        for (const SubtrackInstance& placed : layer.subtracks) {
            const Layer* inner = find_layer(placed.layer);
            if (inner == nullptr) continue;
            std::vector<Note> nested;
            if (flatten(*inner, 0.0f, nested, path, needed_notes(placed, limit - out.size())) == Expand::exhausted) {
                return Expand::exhausted;
            }
            if (const Expand r = take(nested, placed, offset, push); r != Expand::done) return r;
        }
        return Expand::done;
    }

    template <class Placement, class Push>
    Expand take(const std::vector<Note>& notes, const Placement& placed, float offset, const Push& push) {
        const std::size_t first = placed.trim ? placed.trim->from : 0;
        for (std::size_t i = first; i < notes.size(); ++i) {
            if (++work_ > note_budget) return Expand::exhausted;
            if (!kept_by_trim(placed.trim, i)) break;  // past the end of the trim
            Note note = notes[i];
            if (const NoteOverride* change = placed.override_for(static_cast<std::uint32_t>(i))) {
                if (change->skip) continue;
                note.apply_override(*change);
            }
            if (const Expand r = push(note, offset + placed.start); r != Expand::done) return r;
        }
        return Expand::done;
    }

    const Layer* find_layer(std::string_view name) const {
        const auto found = layers_.find(name);
        return found != layers_.end() ? found->second : nullptr;
    }
    const RangeEnds& range_ends(const Motif& motif) {
        auto found = range_ends_.find(&motif);
        if (found == range_ends_.end()) found = range_ends_.emplace(&motif, RangeEnds(motif.notes)).first;
        return found->second;
    }
    const Motif* find_motif(std::string_view name) const {
        const auto found = motifs_.find(name);
        return found != motifs_.end() ? found->second : nullptr;
    }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, const Layer*, NameHash, std::equal_to<>> layers_;
    std::unordered_map<std::string, const Motif*, NameHash, std::equal_to<>> motifs_;
    std::unordered_map<const Layer*, float> ends_;
    std::unordered_map<const Motif*, RangeEnds> range_ends_;
    std::set<const Layer*> open_;
    std::size_t work_ = 0;  // notes touched by the expansions of this walk
};

}  // namespace

float layer_end(const SongProgram& program, const Layer& layer) {
    return later(0.0f, LengthWalk(program).layer_end(layer));
}

float layers_end(const SongProgram& program, std::span<const Layer* const> layers) {
    LengthWalk walk(program);
    float end = 0.0f;
    for (const Layer* layer : layers) end = later(end, walk.layer_end(*layer));
    return end;
}

std::optional<float> SongProgram::song_length(std::string_view name) const {
    const Song* song = resolve_song(name);
    if (song == nullptr) return std::nullopt;
    if (song->length) return later(0.0f, *song->length);  // a negative length plays nothing
    std::vector<const Layer*> layers;
    layers.reserve(song->layers.size());
    for (const std::string& layer_name : song->layers) {
        if (const Layer* layer = resolve_layer(layer_name)) layers.push_back(layer);
    }
    return layers_end(*this, layers);
}

}  // namespace velorin
