/*
 * Turns saved score text into a map from key to best score and back, one line per entry. Reading
 * trims a line, splits off the number and unescapes the rest as the key; writing escapes the key
 * so those steps give it back. Recording changes only the map in memory.
 */
#include "store/scores.hpp"

#include <fmt/format.h>

#include <charconv>

#include "io/escape.hpp"
#include "store/lines.hpp"

namespace velorin {
namespace {

std::optional<std::uint32_t> parse_score(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be digits that fit 32 bits: "12x" stops early and 4294967296 overflows,
    // so both give nothing.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A key as its line holds it: control characters (a line break, a tab, a
// carriage return) and a backslash escaped, and a space at either end written
// "\x20", so that no song's name can add, split or change a line.
std::string line_key(std::string_view key) {
    // Escaped before the end spaces are replaced, or the backslash of each added "\x20" would
    // itself be escaped.
    std::string text = io::escape_controls(key);
    std::size_t lead = 0;
    while (lead < text.size() && text[lead] == ' ') ++lead;
    // Bounded by the lead so a key of two spaces counts as lead 2, tail 0, not twice.
    std::size_t tail = 0;
    while (tail < text.size() - lead && text[text.size() - 1 - tail] == ' ') ++tail;
    std::string out;
    for (std::size_t i = 0; i < lead; ++i) out += "\\x20";
    out += text.substr(lead, text.size() - lead - tail);
    for (std::size_t i = 0; i < tail; ++i) out += "\\x20";
    return out;
}

}  // namespace

Scores Scores::parse(std::string_view text) {
    Scores scores;
    store_lines::for_each_line(text, [&](std::string_view raw) {
        auto [number, key, has_key] = store_lines::split_head(store_lines::trim(raw));
        if (!has_key || key.empty()) return;
        auto score = parse_score(number);
        if (!score) return;
        // Unescaped after trimming, so an escaped end space survives.
        scores.entries_.insert_or_assign(io::unescape_controls(key), *score);
    });
    return scores;
}

std::string Scores::serialize() const {
    std::string text;
    for (const auto& [key, score] : entries_) {
        // An empty key would give a line that parse skips.
        if (key.empty()) continue;
        text += fmt::format("{} {}\n", score, line_key(key));
    }
    return text;
}

bool Scores::record(std::string_view key, std::uint32_t score) {
    auto it = entries_.find(key);
    std::uint32_t stored = it == entries_.end() ? 0 : it->second;
    // A first score of 0 adds no entry.
    if (score <= stored) return false;
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), score);
    } else {
        it->second = score;
    }
    return true;
}

std::optional<std::uint32_t> Scores::best(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

}  // namespace velorin
