#include "song/expand/expand.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "song/expand/groove.hpp"
#include "song/expand/range_ends.hpp"

namespace velorin {

const Tuning& default_tuning() {
    static const Tuning standard = Tuning::standard();
    return standard;
}

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// The override aimed at each index of a placement (the first one given).
class Overrides {
  public:
    Overrides() = default;
    explicit Overrides(std::span<const NoteOverride> list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) by_index_[it->index] = &*it;
    }
    const NoteOverride* at(std::size_t index) const {
        if (by_index_.empty()) return nullptr;
        const auto found = by_index_.find(index);
        return found == by_index_.end() ? nullptr : found->second;
    }

  private:
    std::unordered_map<std::size_t, const NoteOverride*> by_index_;
};

// One past the last index a trim keeps.
std::uint64_t trim_end(const PlacementTrim& trim) {
    return std::uint64_t{trim.from} + trim.count;
}

// A pitch rounded to a whole step and moved to the nearest slot of the scale;
// pitches that are not finite numbers stay as they are.
float snapped(float pitch, const Scale& scale, std::int32_t period) {
    if (!std::isfinite(pitch)) return pitch;
    constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min() / 2);
    constexpr float highest = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
    const float whole = std::clamp(std::round(pitch), lowest, highest);
    return static_cast<float>(scale.snap(static_cast<std::int32_t>(whole), period));
}

void snap_note(Note& note, const Scale& scale, const Tuning& tuning) {
    const auto period =
        static_cast<std::int32_t>(std::clamp<std::size_t>(tuning.step_count(), 1, 1u << 20));
    std::vector<WavePoint> curve = note.pitch_curve();
    const float old_pitch = note.pitch;
    note.pitch = snapped(old_pitch, scale, period);
    if (curve.empty()) return;
    for (WavePoint& point : curve)
        point.y = snapped(old_pitch + point.y, scale, period) - note.pitch;
    note.set_pitch_curve(curve);
}

// The latest end of the notes a motif placement plays: the range its trim
// keeps, where overridden notes count as changed (or not at all when skipped).
float motif_placed_end(const std::vector<Note>& notes, const RangeEnds& ends,
                       const MotifInstance& placed) {
    const std::size_t size = notes.size();
    const std::size_t lo = placed.trim ? std::min<std::size_t>(placed.trim->from, size) : 0;
    const std::size_t hi =
        placed.trim
            ? static_cast<std::size_t>(std::min<std::uint64_t>(trim_end(*placed.trim), size))
            : size;
    if (placed.overrides.empty()) return ends.max(lo, hi);
    std::vector<std::pair<std::size_t, const NoteOverride*>> changes;
    for (const NoteOverride& change : placed.overrides) {
        if (change.index >= lo && change.index < hi) changes.emplace_back(change.index, &change);
    }
    // Stable, so that the first override of an index comes first.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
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

// The walk over a layer's placements, without recursion: a stack of frames,
// one per layer being expanded, the top layer first. Notes are placed in the
// frame that owns them and carried out through the frames around it, each
// applying its placement's trim, overrides, start and transposition.
class Walk {
  public:
    enum class Mode { notes, ends };

    Walk(const ProgramIndex& index, Mode mode) : index_(index), mode_(mode) {}

    [[nodiscard]] std::expected<void, ExpandError> run(const Layer& root,
                                                       std::vector<PlacedNote>* out) {
        root_ = &root;
        out_ = out;
        frames_.clear();
        end_ = no_notes;
        sounding_ = 0;
        work_ = 0;
        cut_ = none;
        if (auto opened = open(root, nullptr); !opened) return opened;
        while (!frames_.empty()) {
            if (cut_ != none) {
                // A trim has all its notes: the rest of its material is dropped anyway.
                frames_.resize(cut_ + 1);
                frames_.back().next = frames_.back().layer->subtracks.size();
                cut_ = none;
            }
            Frame& frame = frames_.back();
            if (frame.next == frame.layer->subtracks.size()) {
                frames_.pop_back();
                continue;
            }
            const SubtrackInstance& placed = frame.layer->subtracks[frame.next++];
            for (std::size_t k = 1; k < frames_.size(); ++k) {
                if (frames_[k].placed->layer == placed.layer)
                    return fail(ExpandError::Kind::cycle, placed.layer);
            }
            const Layer* inner = index_.find_layer(placed.layer);
            if (!inner) return fail(ExpandError::Kind::layer, placed.layer);
            if (frames_.size() >= max_subtrack_depth)
                return fail(ExpandError::Kind::too_deep, root.name);
            if (auto opened = open(*inner, &placed); !opened) return opened;
        }
        return {};
    }

    // The latest end found by the last run (ends mode).
    float end() const { return end_; }

  private:
    struct Frame {
        const Layer* layer = nullptr;
        const SubtrackInstance* placed = nullptr;  // null for the top layer
        const Tuning* placed_tuning = nullptr;     // named by the innermost placement so far
        const Tuning* tuning = nullptr;            // of the layer's own notes
        const Scale* snap = nullptr;               // named by the innermost placement so far
        Overrides overrides;                       // of `placed`, by index
        std::size_t emitted = 0;                   // notes of this layer's expansion so far
        std::size_t next = 0;                      // next subtrack placement to visit
        bool filtered = false;  // this placement or one around it has a trim or overrides
    };

    std::unexpected<ExpandError> fail(ExpandError::Kind kind, std::string name) const {
        return std::unexpected(ExpandError{kind, std::move(name)});
    }

    [[nodiscard]] std::expected<const Tuning*, ExpandError> tuning_named(
        const std::optional<std::string>& name) const {
        if (!name) return nullptr;
        if (const Tuning* tuning = index_.find_tuning(*name)) return tuning;
        return fail(ExpandError::Kind::tuning, *name);
    }

    [[nodiscard]] std::expected<const Scale*, ExpandError> scale_named(
        const std::optional<std::string>& name) const {
        if (!name) return nullptr;
        if (const Scale* scale = index_.find_scale(*name)) return scale;
        return fail(ExpandError::Kind::scale, *name);
    }

    // Whether a trim at or around frame `at` has all its notes.
    bool cut_at_or_around(std::size_t at) const { return cut_ != none && cut_ <= at; }

    [[nodiscard]] std::expected<void, ExpandError> open(const Layer& layer,
                                                        const SubtrackInstance* placed) {
        // Opening counts as work too, so that layers placing empty layers that
        // place empty layers cannot fan out without bound.
        if (auto counted = count_work(); !counted) return counted;
        Frame frame;
        frame.layer = &layer;
        frame.placed = placed;
        if (!frames_.empty()) {
            frame.placed_tuning = frames_.back().placed_tuning;
            frame.snap = frames_.back().snap;
            frame.filtered = frames_.back().filtered;
        }
        if (placed) {
            auto tuning = tuning_named(placed->tuning);
            if (!tuning) return std::unexpected(std::move(tuning.error()));
            if (*tuning) frame.placed_tuning = *tuning;
            auto snap = scale_named(placed->snap);
            if (!snap) return std::unexpected(std::move(snap.error()));
            if (*snap) frame.snap = *snap;
            frame.overrides = Overrides(placed->overrides);
            frame.filtered = frame.filtered || placed->trim || !placed->overrides.empty();
        }
        auto own = tuning_named(layer.tuning);
        if (!own) return std::unexpected(std::move(own.error()));
        frame.tuning = frame.placed_tuning ? frame.placed_tuning : *own ? *own : &default_tuning();
        frames_.push_back(std::move(frame));
        const std::size_t at = frames_.size() - 1;
        if (placed && placed->trim && trim_end(*placed->trim) == 0) cut_ = std::min(cut_, at);

        const bool measure = mode_ == Mode::ends && !frames_[at].filtered;
        if (measure) {
            if (auto moved = carry_end(at, own_end(layer)); !moved) return moved;
        } else {
            for (const Note& note : layer.notes) {
                if (cut_at_or_around(at)) return {};
                Note copy = note;
                if (auto placed_note =
                        carry(at, std::move(copy), frames_[at].tuning, frames_[at].snap);
                    !placed_note) {
                    return placed_note;
                }
            }
        }
        for (const MotifInstance& instance : layer.motifs) {
            if (cut_at_or_around(at)) return {};
            const Motif* motif = index_.find_motif(instance.motif);
            if (!motif) return fail(ExpandError::Kind::motif, instance.motif);
            auto named_tuning = tuning_named(instance.tuning);
            if (!named_tuning) return std::unexpected(std::move(named_tuning.error()));
            auto named_snap = scale_named(instance.snap);
            if (!named_snap) return std::unexpected(std::move(named_snap.error()));
            if (measure) {
                const float end =
                    instance.start + motif_placed_end(motif->notes, range_ends(*motif), instance);
                if (auto moved = carry_end(at, end); !moved) return moved;
                continue;
            }
            const Tuning* tuning = *named_tuning ? *named_tuning : frames_[at].tuning;
            const Scale* snap = *named_snap ? *named_snap : frames_[at].snap;
            const Overrides changes(instance.overrides);
            const std::size_t first = instance.trim ? instance.trim->from : 0;
            const std::uint64_t last = std::min<std::uint64_t>(
                instance.trim ? trim_end(*instance.trim) : motif->notes.size(),
                motif->notes.size());
            for (std::size_t i = first; i < last; ++i) {
                if (cut_at_or_around(at)) return {};
                const NoteOverride* change = changes.at(i);
                if (change && change->skip) continue;
                Note note = motif->notes[i];
                if (change) note.apply_override(*change);
                note.start += instance.start;
                note.pitch += instance.transpose;
                if (!instance.sound.empty()) note.sound = instance.sound;
                if (auto placed_note = carry(at, std::move(note), tuning, snap); !placed_note)
                    return placed_note;
            }
        }
        return {};
    }

    [[nodiscard]] std::expected<void, ExpandError> count_work() {
        if (++work_ > max_expansion_work)
            return fail(ExpandError::Kind::too_many_notes, root_->name);
        return {};
    }

    // Carries a note placed by frame `at` (in that layer's beats and steps) out
    // to the song, then snaps, swings and keeps it.
    [[nodiscard]] std::expected<void, ExpandError> carry(std::size_t at, Note note,
                                                         const Tuning* tuning, const Scale* snap) {
        for (std::size_t k = at; k >= 1; --k) {
            if (auto counted = count_work(); !counted) return counted;
            Frame& frame = frames_[k];
            const SubtrackInstance& placed = *frame.placed;
            const std::size_t index = frame.emitted++;
            if (placed.trim) {
                if (index + 1 >= trim_end(*placed.trim)) cut_ = std::min(cut_, k);
                if (index < placed.trim->from || index >= trim_end(*placed.trim)) return {};
            }
            if (const NoteOverride* change = frame.overrides.at(index)) {
                if (change->skip) return {};
                note.apply_override(*change);
            }
            note.start += placed.start;
            note.pitch += placed.transpose;
        }
        if (auto counted = count_work(); !counted) return counted;
        const Layer& owner = *frames_[at].layer;
        if (snap) snap_note(note, *snap, *tuning);
        const float start_before_swing = note.start;
        if (owner.swing && swings(*owner.swing)) apply_swing(note, *owner.swing);
        sounding_ += std::max<std::size_t>(note.chord.size(), 1);
        if (sounding_ > max_placed_notes)
            return fail(ExpandError::Kind::too_many_notes, root_->name);
        if (mode_ == Mode::ends) {
            end_ = later(end_, note.start + note.duration());
            return {};
        }
        const Humanize* humanize = owner.humanize ? &*owner.humanize : nullptr;
        out_->push_back(
            PlacedNote{std::move(note), tuning, owner.root, humanize, start_before_swing});
        return {};
    }

    // Carries the latest end of material placed by frame `at` out to the song,
    // where no trim or override needs its notes one by one.
    [[nodiscard]] std::expected<void, ExpandError> carry_end(std::size_t at, float end) {
        for (std::size_t k = at; k >= 1; --k) {
            if (auto counted = count_work(); !counted) return counted;
            end += frames_[k].placed->start;
        }
        if (auto counted = count_work(); !counted) return counted;
        const Layer& owner = *frames_[at].layer;
        if (owner.swing && swings(*owner.swing)) end = swing_beat(end, *owner.swing);
        end_ = later(end_, end);
        return {};
    }

    float own_end(const Layer& layer) {
        auto found = own_ends_.find(&layer);
        if (found != own_ends_.end()) return found->second;
        float end = no_notes;
        for (const Note& note : layer.notes) end = later(end, note.start + note.duration());
        own_ends_.emplace(&layer, end);
        return end;
    }

    const RangeEnds& range_ends(const Motif& motif) {
        auto found = range_ends_.find(&motif);
        if (found == range_ends_.end())
            found = range_ends_.emplace(&motif, RangeEnds(motif.notes)).first;
        return found->second;
    }

    const ProgramIndex& index_;
    const Mode mode_;
    const Layer* root_ = nullptr;
    std::vector<PlacedNote>* out_ = nullptr;
    std::vector<Frame> frames_;
    float end_ = no_notes;
    std::size_t sounding_ = 0;  // notes kept so far, every chord note counted
    std::size_t work_ = 0;      // notes and ends moved up one level so far
    std::size_t cut_ = none;    // the outermost frame whose trim has all its notes
    // Caches of the ends mode, shared by the layers of one measurement.
    std::unordered_map<const Layer*, float> own_ends_;
    std::unordered_map<const Motif*, RangeEnds> range_ends_;
};

}  // namespace

[[nodiscard]] std::expected<std::vector<PlacedNote>, ExpandError> expand_layer(
    const ProgramIndex& index, const Layer& layer) {
    std::vector<PlacedNote> out;
    Walk walk(index, Walk::Mode::notes);
    if (auto walked = walk.run(layer, &out); !walked)
        return std::unexpected(std::move(walked.error()));
    return out;
}

std::vector<PlacedNote> sounding_notes(std::vector<PlacedNote> notes) {
    const bool any = std::any_of(notes.begin(), notes.end(),
                                 [](const PlacedNote& p) { return !p.note.chord.empty(); });
    if (!any) return notes;
    std::vector<PlacedNote> out;
    out.reserve(notes.size());
    for (PlacedNote& placed : notes) {
        if (placed.note.chord.empty()) {
            out.push_back(std::move(placed));
            continue;
        }
        const std::vector<float> chord = std::move(placed.note.chord);
        placed.note.chord.clear();
        for (const float offset : chord) {
            out.push_back(placed);
            out.back().note.pitch += offset;
        }
    }
    return out;
}

float top_pitch(const Note& note) {
    bool any = false;
    float top = 0;
    for (const float offset : note.chord) {
        if (std::isnan(offset)) continue;
        if (!any || offset > top) top = offset;
        any = true;
    }
    return note.pitch + top;
}

float layers_end(const ProgramIndex& index, std::span<const Layer* const> layers) {
    Walk walk(index, Walk::Mode::ends);
    float end = 0.0f;
    for (const Layer* layer : layers) {
        if (walk.run(*layer, nullptr)) end = later(end, walk.end());
    }
    return end;
}

}  // namespace velorin
