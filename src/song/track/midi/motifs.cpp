#include "song/track/midi/motifs.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {
namespace {

// Everything of a note but its position: two notes of equal shape differ only
// in start and pitch.
Note shape_of(const Note& note) {
    Note shape = note;
    shape.start = 0.0f;
    shape.pitch = 0.0f;
    return shape;
}

// Small integer ids for equal shapes and equal sounds.
std::vector<std::size_t> intern_shapes(const std::vector<Note>& notes) {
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

}  // namespace

MotifExtraction extract_motifs(std::vector<Note> notes, std::size_t track) {
    MotifExtraction out;
    const std::size_t n = notes.size();
    if (n < kMotifMinNotes || n > kMotifMaxNotes) {
        out.notes = std::move(notes);
        return out;
    }
    const auto shape = intern_shapes(notes);
    // same_sound[i]: how many notes from i on share note i's sound.
    std::vector<std::size_t> same_sound(n, 1);
    for (std::size_t i = n - 1; i-- > 0;) {
        if (notes[i].sound == notes[i + 1].sound) same_sound[i] = same_sound[i + 1] + 1;
    }
    std::vector<bool> used(n, false);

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
    for (std::size_t length = std::min<std::size_t>(16, n / 2); length >= 4; --length) {
        for (std::size_t i = 0; i + length <= n; ++i) {
            if (same_sound[i] < length) continue;
            if (std::any_of(used.begin() + static_cast<std::ptrdiff_t>(i),
                            used.begin() + static_cast<std::ptrdiff_t>(i + length),
                            [](bool u) { return u; })) {
                continue;
            }
            std::vector<std::size_t> found;
            for (std::size_t c = i + length; c + length <= n;) {
                if (repeats(i, c, length)) {
                    found.push_back(c);
                    c += length;
                } else {
                    ++c;
                }
            }
            if (found.empty()) continue;

            ExtractedMotif motif;
            motif.name = fmt::format("midi_track{}_motif{}", track, ++count);
            for (std::size_t j = 0; j < length; ++j) {
                Note note = notes[i + j];
                note.sound.clear();
                note.start = notes[i + j].start - notes[i].start;
                note.pitch = notes[i + j].pitch - notes[i].pitch;
                motif.notes.push_back(std::move(note));
            }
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
    std::stable_sort(
        out.instances.begin(), out.instances.end(),
        [](const MotifInstance& a, const MotifInstance& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < n; ++i) {
        if (!used[i]) out.notes.push_back(std::move(notes[i]));
    }
    return out;
}

}  // namespace velorin
