/*
 * Keeps, for each key, a score and the accuracy reached with it, and converts this table from and
 * to lines of text. Parsing and recording both round the accuracy to two decimals, so an entry
 * equals itself after being written and read back. A lookup must name the score it expects, which
 * hides an accuracy left from a different score.
 */
#include "store/best_accuracies.hpp"

#include <fmt/format.h>

#include <charconv>
#include <string>

#include "store/lines.hpp"

namespace velorin {
namespace {

// The accuracy as the game writes it, "{:.2f}", read back: what the HUD and
// the results show is what is kept.
double two_decimals(double percent) {
    // For example, 97.256 becomes "97.26" and then the double nearest to 97.26.
    const std::string text = fmt::format("{:.2f}", percent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A plain decimal number from 0 to 100: digits, at most one point.
std::optional<double> parse_accuracy(std::string_view text) {
    // Asking for a leading digit turns away "-1", ".5", "inf" and "nan", which from_chars would
    // accept.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Unread characters reject the text: in fixed format "1e1" stops at the "e".
    if (error != std::errc() || stop != end) return std::nullopt;
    if (!(value >= 0.0 && value <= 100.0)) return std::nullopt;
    return two_decimals(value);
}

// Too large a number is refused, not wrapped: 4294967296 sets the error.
std::optional<std::uint32_t> parse_score(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A key that would not read back as itself is never written (as in scores.cfg).
bool writable_key(std::string_view key) {
    return !key.empty() && store_lines::trim(key) == key &&
           key.find('\n') == std::string_view::npos;
}

}  // namespace

BestAccuracies BestAccuracies::parse(std::string_view text) {
    BestAccuracies accuracies;
    store_lines::for_each_line(text, [&](std::string_view raw) {
        const auto first = store_lines::split_head(store_lines::trim(raw));
        if (!first.has_rest) return;
        const auto second = store_lines::split_head(first.rest);
        if (!second.has_rest || second.rest.empty()) return;
        const auto accuracy = parse_accuracy(first.head);
        const auto score = parse_score(second.head);
        if (!accuracy || !score) return;
        // Two splits have taken off the accuracy and the score; what remains is the key.
        accuracies.entries_.insert_or_assign(std::string(second.rest), Entry{*score, *accuracy});
    });
    return accuracies;
}

std::string BestAccuracies::serialize() const {
    std::string text;
    for (const auto& [key, entry] : entries_) {
        if (!writable_key(key)) continue;
        text += fmt::format("{:.2f} {} {}\n", entry.accuracy, entry.score, key);
    }
    return text;
}

void BestAccuracies::record(std::string_view key, std::uint32_t score, double accuracy) {
    // Written as a negation so that NaN, which fails both comparisons, is dropped too.
    if (!(accuracy >= 0.0 && accuracy <= 100.0)) return;
    const Entry entry{score, two_decimals(accuracy)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Replaces the entry even if the new score is lower; the caller decides what counts as
        // best.
        it->second = entry;
    } else {
        entries_.emplace(std::string(key), entry);
    }
}

std::optional<double> BestAccuracies::of(std::string_view key, std::uint32_t best) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.score != best) return std::nullopt;
    return it->second.accuracy;
}

}  // namespace velorin
