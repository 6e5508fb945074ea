/*
 * Keeps, for each key, the score, day and full-combo mark of one run, and converts this table from
 * and to lines of text. Keys are held unescaped in the map and escaped only in the text. Parsing
 * and recording both pass the date through the same check, so the text written can be read again.
 * A lookup gives a run only if its score is the one asked for.
 */
#include "store/best_runs.hpp"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

#include "io/escape.hpp"
#include "store/lines.hpp"

namespace velorin {
namespace {

constexpr std::string_view full_combo_mark = "fc";
constexpr std::string_view no_mark = "-";

std::optional<std::uint32_t> parse_score(std::string_view text) {
    // Refuses an empty text before front() is called, and a sign or a space before the number.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Reads just the first two characters, which must exist and be digits; the rest of the text is
// ignored.
int two_digits(std::string_view text) {
    return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

bool is_day(std::string_view text) {
    // The length is tested first, since the indexing below relies on ten characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return false;
    // For "2027-01-03" the text from 5 on is "01-03", which gives month 1. The day is held to
    // 1..31 whatever the month.
    const int month = two_digits(text.substr(5));
    const int day = two_digits(text.substr(8));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 127, 0 and 3 give "2027-01-03".
    return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

BestRuns BestRuns::parse(std::string_view text) {
    BestRuns runs;
    store_lines::for_each_line(text, [&](std::string_view raw) {
        const auto score = store_lines::split_head(store_lines::trim(raw));
        if (!score.has_rest) return;
        const auto date = store_lines::split_head(score.rest);
        if (!date.has_rest) return;
        const auto mark = store_lines::split_head(date.rest);
        if (!mark.has_rest || mark.rest.empty()) return;
        const auto value = parse_score(score.head);
        if (!value || !is_day(date.head)) return;
        if (mark.head != full_combo_mark && mark.head != no_mark) return;
        // Escapes are undone here so that lookups can use the plain key.
        runs.entries_.insert_or_assign(
            io::unescape_controls(mark.rest),
            Entry{*value, std::string(date.head), mark.head == full_combo_mark});
    });
    return runs;
}

std::string BestRuns::serialize() const {
    std::string text;
    for (const auto& [key, entry] : entries_) {
        // The key is escaped as in scores.cfg; one with spaces at its ends
        // would not read back as itself and is left out.
        if (key.empty() || store_lines::trim(key) != key) continue;
        text += fmt::format("{} {} {} {}\n", entry.score, entry.date,
                            entry.full_combo ? full_combo_mark : no_mark, io::escape_controls(key));
    }
    return text;
}

void BestRuns::record(std::string_view key, std::uint32_t score, std::string_view date,
                      bool full_combo) {
    // A date with a space in it would shift the fields of its line, and parse would skip any other
    // misfit.
    if (!is_day(date)) return;
    Entry entry{score, std::string(date), full_combo};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second = std::move(entry);
    } else {
        entries_.emplace(std::string(key), std::move(entry));
    }
}

std::optional<BestRuns::Entry> BestRuns::of(std::string_view key, std::uint32_t best) const {
    const auto it = entries_.find(key);
    // A run saved for another score counts as absent, though its entry stays in the map.
    if (it == entries_.end() || it->second.score != best) return std::nullopt;
    return it->second;
}

}  // namespace velorin
