/*
 * Replaces phrases that recur in a track with motifs and placements of them. `extract_motifs`
 * first reduces the notes to shape ids, run lengths of equal sound and groups of positions whose
 * first two notes match. It then tries window lengths from long to short and, within a length,
 * start positions from left to right. The `used` flags are shared by all lengths, so a note taken
 * by a longer phrase is closed to shorter ones. Notes still unflagged at the end stay plain notes.
 */
#include "song/track/midi/motifs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace velorin {
namespace {

// Everything of a note but its position: two notes of equal shape differ only
// in start and pitch.
Note shape_of(const Note& note) {
    // Zeroing both fields on a copy takes them out of the equality test that intern_shapes makes.
    Note shape = note;
    shape.start = 0.0f;
    shape.pitch = 0.0f;
    return shape;
}

// Small integer ids for equal shapes and equal sounds.
std::vector<std::size_t> intern_shapes(const std::vector<Note>& notes) {
    // An id is the index of the shape in `unique`, so shapes A, B, A give 0, 1, 0. The linear
    // search needs equality but no hash; its cost grows with notes times distinct shapes, which
    // kMotifMaxNotes keeps bounded.
    std::vector<Note> unique;
    std::vector<std::size_t> ids;
    ids.reserve(notes.size());
    for (const auto& note : notes) {
        Note shape = shape_of(note);
        const auto found = std::find(unique.begin(), unique.end(), shape);
        ids.push_back(static_cast<std::size_t>(found - unique.begin()));
        if (found == unique.end()) unique.push_back(std::move(shape));
    }
    return ids;
}

// A window can only recur where its first two notes recur: the same two
// shapes, the same step in start and the same step in pitch. Positions are
// grouped by that pair, so a window is compared only with the positions of
// its group instead of every later note.
struct PairKey {
    std::size_t first_shape;
    std::size_t second_shape;
    std::uint32_t start_step;  // float bits, -0 counted as +0
    std::uint32_t pitch_step;

    bool operator==(const PairKey&) const = default;
};

struct PairHash {
    std::size_t operator()(const PairKey& key) const {
        std::uint64_t h = key.first_shape * 0x9E3779B97F4A7C15ull;
        h ^= key.second_shape + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        h ^= key.start_step + 0x85EBCA6Bull + (h << 6) + (h >> 2);
        h ^= key.pitch_step + 0xC2B2AE35ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

std::uint32_t step_bits(float step) {
    // Adding +0 turns -0 into +0 and leaves other numbers alone, so steps that compare equal have
    // equal bits and land in one group.
    return std::bit_cast<std::uint32_t>(step + 0.0f);
}

// The positions that start each pair, in order, and each position's group.
struct PairGroups {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> group;

    const std::vector<std::size_t>& of(std::size_t position) const {
        return groups[group[position]];
    }
};

PairGroups pair_groups(const std::vector<Note>& notes, const std::vector<std::size_t>& shape) {
    const std::size_t n = notes.size();
    std::unordered_map<PairKey, std::size_t, PairHash> group_of;
    std::vector<std::vector<std::size_t>> groups;
    // The last position starts no pair and keeps the filler 0. Lookups are made for window starts,
    // which lie at least three positions before it.
    std::vector<std::size_t> group(n, 0);
    for (std::size_t p = 0; p + 1 < n; ++p) {
        const PairKey key{shape[p], shape[p + 1], step_bits(notes[p + 1].start - notes[p].start),
                          step_bits(notes[p + 1].pitch - notes[p].pitch)};
        // groups.size() is the id a new group would get. It is stored if the key is new, and the
        // list appended next then sits at that index.
        const auto [it, added] = group_of.try_emplace(key, groups.size());
        if (added) groups.emplace_back();
        // Positions are added in rising order, which the binary search in extract_motifs relies
        // on.
        groups[it->second].push_back(p);
        group[p] = it->second;
    }
    return {std::move(groups), std::move(group)};
}

}  // namespace

MotifExtraction extract_motifs(std::vector<Note> notes, std::size_t track) {
    MotifExtraction out;
    const std::size_t n = notes.size();
    // Past this return n is at least 8, so n - 1 below cannot wrap and n / 2 is at least 4.
    if (n < kMotifMinNotes || n > kMotifMaxNotes) {
        out.notes = std::move(notes);
        return out;
    }
    const auto shape = intern_shapes(notes);
    // same_sound[i]: how many notes from i on share note i's sound.
    std::vector<std::size_t> same_sound(n, 1);
    // Runs from the back because a count builds on its right neighbour: sounds A A B give 2, 1, 1.
    for (std::size_t i = n - 1; i-- > 0;) {
        if (notes[i].sound == notes[i + 1].sound) same_sound[i] = same_sound[i + 1] + 1;
    }
    std::vector<bool> used(n, false);
    const auto groups = pair_groups(notes, shape);

    // Compares both stretches relative to their own first notes, so a phrase moved in time or
    // pitch still matches. The differences must be exactly equal, with no tolerance. `used` is
    // tested for the candidate here; the caller has already tested the window.
    const auto repeats = [&](std::size_t window, std::size_t candidate, std::size_t length) {
        const float start0 = notes[window].start, pitch0 = notes[window].pitch;
        const float start1 = notes[candidate].start, pitch1 = notes[candidate].pitch;
        for (std::size_t j = 0; j < length; ++j) {
            const Note& a = notes[window + j];
            const Note& b = notes[candidate + j];
            if (used[candidate + j] || shape[window + j] != shape[candidate + j]) return false;
            if (a.start - start0 != b.start - start1 || a.pitch - pitch0 != b.pitch - pitch1)
                return false;
        }
        return true;
    };

    std::size_t count = 0;
    // A window and a later copy that does not overlap it need twice the length in notes, so 20
    // notes start at length 10.
    for (std::size_t length = std::min<std::size_t>(16, n / 2); length >= 4; --length) {
        for (std::size_t i = 0; i + length <= n; ++i) {
            if (same_sound[i] < length) continue;
            if (std::any_of(used.begin() + static_cast<std::ptrdiff_t>(i),
                            used.begin() + static_cast<std::ptrdiff_t>(i + length),
                            [](bool u) { return u; })) {
                continue;
            }
            // The later occurrences, left to right, none overlapping the one before.
            std::vector<std::size_t> found;
            // `next` is the first position a copy may start at. With i = 0 and length 4, a match
            // at 4 moves it to 8, and candidates 5 to 7 are passed over.
            std::size_t next = i + length;
            const std::vector<std::size_t>& group = groups.of(i);
            for (auto at = std::lower_bound(group.begin(), group.end(), next); at != group.end();
                 ++at) {
                const std::size_t c = *at;
                if (c < next) continue;
                // Positions rise within the group, so once a copy would run past the end, the
                // later ones would too.
                if (c + length > n) break;
                if (repeats(i, c, length)) {
                    found.push_back(c);
                    next = c + length;
                }
            }
            if (found.empty()) continue;

            ExtractedMotif motif;
            // The counter runs on across window lengths, which keeps names distinct within a
            // track; the track number separates them between tracks.
            motif.name = fmt::format("midi_track{}_motif{}", track, ++count);
            for (std::size_t j = 0; j < length; ++j) {
                Note note = notes[i + j];
                note.sound.clear();
                note.start = notes[i + j].start - notes[i].start;
                // The placement's transpose restores the pitch: 3, 5, 7 are stored as 0, 2, 4 and
                // placed with transpose 3.
                note.pitch = notes[i + j].pitch - notes[i].pitch;
                motif.notes.push_back(std::move(note));
            }
            // The window itself becomes the first placement, so the loop flags and places the
            // original and its copies alike.
            found.insert(found.begin(), i);
            for (const auto at : found) {
                std::fill(used.begin() + static_cast<std::ptrdiff_t>(at),
                          used.begin() + static_cast<std::ptrdiff_t>(at + length), true);
                MotifInstance placed;
                placed.motif = motif.name;
                placed.sound = notes[at].sound;
                placed.start = notes[at].start;
                placed.transpose = notes[at].pitch;
                out.instances.push_back(std::move(placed));
            }
            out.motifs.push_back(std::move(motif));
        }
    }
    // Placements were gathered motif by motif, longest first, so they need sorting; the stable
    // sort keeps that order among equal starts.
    std::stable_sort(
        out.instances.begin(), out.instances.end(),
        [](const MotifInstance& a, const MotifInstance& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < n; ++i) {
        if (!used[i]) out.notes.push_back(std::move(notes[i]));
    }
    return out;
}

}  // namespace velorin
