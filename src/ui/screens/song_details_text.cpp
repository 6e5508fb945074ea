/*
 * Turns a song's details into the lines a panel shows, with fallbacks for values that are missing
 * or unusable. Most functions only format what they are given. wrapped_lines also needs the
 * painter, since where a line breaks depends on measured text widths, and it hands its last line
 * to cut_title.
 */
#include "ui/screens/song_details_text.hpp"

#include <fmt/format.h>

#include <cmath>

#include "ui/screens/songs_title.hpp"

namespace velorin::ui {

std::string length_text(float seconds) {
    // NaN, infinite and negative lengths become 0 before the cast, as converting a value out of
    // range to an integer is undefined. 125.9 gives 125 and is written "2:05".
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::floor(seconds) : 0.0;
    const auto total = static_cast<long long>(whole);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

std::string tempo_text(float low, float high) {
    // Written as a negated comparison so that NaN counts as unknown too.
    if (!(low > 0) || !(high > 0)) return "\u2014";
    const long a = std::lround(low);
    const long b = std::lround(high);
    // Compared after rounding: 119.6 and 120.4 both give 120 and are written as one tempo, not as
    // a range.
    if (a == b) return fmt::format("{} bpm", a);
    return fmt::format("{}\u2013{} bpm", a, b);
}

std::string densities_text(const std::array<float, 3>& notes_per_second) {
    return fmt::format("{:.1f} / {:.1f} / {:.1f}", notes_per_second[0], notes_per_second[1],
                       notes_per_second[2]);
}

std::string_view source_label(songs::SongSource source) {
    switch (source) {
        case songs::SongSource::Imported:
            return "Imported";
        case songs::SongSource::Extra:
            return "Extra folder";
        case songs::SongSource::Assets:
            break;
    }
    return "Bundled";
}

std::string format_text(const SongDetails& details) {
    return fmt::format("{} \u00B7 {}", details.format, source_label(details.source));
}

std::string best_heading(const SongDetails& details) {
    std::string difficulty(difficulty_name(details.difficulty));
    // This arithmetic holds for the letters a to z only, so the difficulty names must be made of
    // those.
    for (char& c : difficulty) c = static_cast<char>(c - 'a' + 'A');
    return fmt::format("BEST \u00B7 {} \u00B7 {}", difficulty, details.piano ? "PIANO" : "LANES");
}

std::string accuracy_text(const std::optional<double>& accuracy) {
    if (!accuracy) return {};
    return fmt::format("{:.2f} %", *accuracy);
}

std::string reading_text(std::size_t done, std::size_t total) {
    return fmt::format("Reading songs {} / {}", done, total);
}

std::string search_text(std::string_view search) {
    if (search.empty()) return {};
    return fmt::format("Search: {}", search);
}

std::vector<std::string> wrapped_lines(Painter& painter, float size, std::string_view text,
                                       float room, std::size_t max_lines) {
    std::vector<std::string> lines;
    if (max_lines == 0) return lines;
    std::string_view rest = text;
    // Stops one line short of the limit, keeping the last line for the cut below; with max_lines
    // at 1 the loop never runs.
    while (!rest.empty() && lines.size() + 1 < max_lines) {
        if (painter.text_width(size, 0.0f, rest) <= room) break;
        // The longest start of whole words that fits; a first word too long
        // for a line is left to the cut of the last line.
        std::size_t end = std::string_view::npos;
        for (std::size_t space = rest.find(' '); space != std::string_view::npos;
             space = rest.find(' ', space + 1)) {
            if (painter.text_width(size, 0.0f, rest.substr(0, space)) > room) break;
            end = space;
        }
        if (end == std::string_view::npos) break;
        lines.emplace_back(rest.substr(0, end));
        // Skips the space at the break; if it was the last character, the rest is empty and no
        // further line is added.
        rest = rest.substr(end + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    if (!rest.empty()) lines.push_back(cut_title(painter, size, rest, room).text);
    return lines;
}

}  // namespace velorin::ui
