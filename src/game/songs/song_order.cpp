/*
 * Builds the visible song list as library indices, leaving the library itself untouched. Each call
 * works out the sort facts of every song once, keeps the indices whose title or author holds the
 * folded query, and sorts those indices by looking up their facts. The labels and the step to the
 * next order both rely on the numeric values of the sort enum.
 */
#include "game/songs/song_order.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "game/play/score_key.hpp"
#include "game/songs/search_text.hpp"
#include "game/songs/song_library.hpp"

namespace velorin::songs {
namespace {

// Indexed by the value of the sort, so the labels must stand in the order of the enum.
constexpr std::array<std::string_view, song_sort_count> sort_labels{
    "Title", "Author", "Length", "Difficulty", "Best score", "Recently added"};

// What one song is sorted and found by, worked out once per song.
struct SortFacts {
    std::string title;   // folded
    std::string author;  // folded
    float length = 0;
    float density = 0;
    // Empty when the song has no score.
    std::optional<std::uint32_t> best;
    std::int64_t added = 0;
};

SortFacts facts_of(const SongLibrary& library, std::size_t index, Difficulty difficulty) {
    const LibrarySong& song = library.songs()[index];
    // The mode the song is played in now, so switching it changes which best score is looked up.
    const bool piano = library.mode_of(index) == SongMode::Piano;
    return {folded(song.chart.title),
            folded(song.chart.author),
            song.chart.length,
            notes_per_second(song.notes_at(difficulty), song.chart.length),
            library.scores().best(score_key(song.file_name, piano, difficulty)),
            song.added};
}

// Whether `a` goes before `b` in the order; false both ways on a tie.
bool before(const SortFacts& a, const SortFacts& b, SongSort sort) {
    // Needed in every case: titles decide whenever the main key ties.
    const int titles = natural_compare(a.title, b.title);
    switch (sort) {
        case SongSort::title:
            return titles < 0;
        case SongSort::author:
            // Exactly one of the two has no author: `a` goes first if the missing one is that of
            // `b`. If both are missing, the comparison below ties and the titles decide.
            if (a.author.empty() != b.author.empty()) return b.author.empty();
            if (const int c = natural_compare(a.author, b.author); c != 0) return c < 0;
            return titles < 0;
        case SongSort::length:
            if (a.length != b.length) return a.length < b.length;
            return titles < 0;
        case SongSort::difficulty:
            if (a.density != b.density) return a.density < b.density;
            return titles < 0;
        case SongSort::best:
            if (a.best.has_value() != b.best.has_value()) return a.best.has_value();
            // Past the line above, both have a score or neither does. Two empty ones are equal, so
            // the values are read only when both exist.
            if (a.best != b.best) return *a.best > *b.best;
            return titles < 0;
        case SongSort::added:
            // Reversed against the length order: a larger time is newer and goes first.
            if (a.added != b.added) return a.added > b.added;
            return titles < 0;
    }
    return false;
}

}  // namespace

float notes_per_second(std::size_t notes, float length) {
    // The floor avoids a division by zero and keeps very short charts from looking extreme: 30
    // notes in 0.5 s count as 30 per second, not 60.
    return static_cast<float>(notes) / std::max(length, 1.0f);
}

std::vector<std::size_t> song_order(const SongLibrary& library, const OrderChoice& choice) {
    const std::string query = folded(choice.query);
    std::vector<SortFacts> facts;
    std::vector<std::size_t> shown;
    facts.reserve(library.size());
    for (std::size_t i = 0; i < library.size(); ++i) {
        // Pushed for hidden songs too, so that facts[i] belongs to library song i; the sort below
        // depends on that.
        facts.push_back(facts_of(library, i, choice.difficulty));
        const SortFacts& f = facts.back();
        if (query.empty() || f.title.find(query) != std::string::npos ||
            f.author.find(query) != std::string::npos)
            shown.push_back(i);
    }
    // Stable, so that songs the comparison cannot tell apart keep the library's order.
    std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
        return before(facts[a], facts[b], choice.sort);
    });
    return shown;
}

std::string_view sort_label(SongSort sort) {
    return sort_labels[static_cast<std::size_t>(sort)];
}

SongSort next_sort(SongSort sort) {
    // Wraps around: with six orders, the last one gives (5 + 1) % 6 = 0, the first.
    return static_cast<SongSort>((static_cast<std::size_t>(sort) + 1) % song_sort_count);
}

}  // namespace velorin::songs
