/*
 * Precomputes the latest end of every run whose length is a power of two, then answers a query
 * from two such runs.
 */
#include "song/expand/range_ends.hpp"

namespace velorin {

RangeEnds::RangeEnds(const std::vector<Note>& notes) {
    std::vector<float> ends;
    ends.reserve(notes.size());
    // A NaN end is stored as no_notes.
    for (const Note& note : notes) ends.push_back(later(no_notes, note.start + note.duration()));
    levels_.push_back(std::move(ends));
    for (std::size_t width = 1; 2 * width <= notes.size(); width *= 2) {
        const std::vector<float>& below = levels_.back();
        // Only full runs are kept: five notes give levels of 5, 4 and 2 entries.
        std::vector<float> level(below.size() - width);
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = later(below[i], below[i + width]);
        levels_.push_back(std::move(level));
    }
}

float RangeEnds::max(std::size_t lo, std::size_t hi) const {
    if (lo >= hi) return no_notes;
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= hi - lo) ++level;
    const std::size_t width = std::size_t{1} << level;
    // The two runs may overlap, which a maximum tolerates: 1 to 6 reads notes 1..4 and 2..5. The
    // bound hi must not exceed the note count.
    return later(levels_[level][lo], levels_[level][hi - width]);
}

}  // namespace velorin
