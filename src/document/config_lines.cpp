/*
 * Reads key and value lines under nested headers into a flat map, where each key is qualified by
 * the names of its open headers. `parse_config_str` owns the map, the parser and the prefix, and
 * passes them to `parse_line` for each line in turn. The first error ends the reading and no
 * partial map is returned.
 */
#include "document/config_lines.hpp"

#include <cstdint>

#include "document/text.hpp"

namespace velorin::config {

std::string Error::display() const {
    switch (kind) {
        case Kind::SkippedLevel:
            return "Subheader found without a corresponding header";
        case Kind::DuplicateKey:
            return "Multiple values found for key: " + key;
        case Kind::KeysTooLong:
            return "Qualified keys too long in total (header names are repeated in every key)";
        case Kind::EmptyFloat:
            return "cannot parse float from empty string";
        case Kind::InvalidFloat:
            return "invalid float literal";
        case Kind::MissingKey:
            return "missing key " + key;
        case Kind::NotANumber:
            return "key " + key + " is not a number: " + reason;
        case Kind::OutOfRange:
            return "key " + key + " is " + reason;
    }
    return {};
}

// `parser` and `prefix` describe the same open path, so a caller must keep both from line to line
// and change neither in between.
[[nodiscard]] std::expected<void, Error> parse_line(ConfigMap& map, header::Parser& parser,
                                                    std::string& prefix, std::string_view line) {
    if (auto header = parser.parse_header(line)) {
        if (!*header) return std::unexpected(Error{Error::Kind::SkippedLevel, {}, {}});
        // Rebuilt from the open path, cutting back to the kept names so that a
        // header costs its own length rather than the whole path's.
        const std::vector<std::string>& path = parser.path();
        std::size_t keep = 0;
        std::size_t length = 0;
        // Sums the kept names, each with its colon. With the prefix "a:b:" and a new level 2
        // header c, the path is a, c: the length is 2, the prefix is cut to "a:" and becomes
        // "a:c:".
        for (; keep + 1 < path.size(); ++keep) length += path[keep].size() + 1;
        prefix.resize(length);
        prefix += path.back();
        prefix += ':';
        return {};
    }
    const std::string_view trimmed = trim(line);
    if (trimmed.empty()) return {};
    const auto [key, value] = split_key_value(trimmed);
    std::string qualified = prefix;
    qualified += key;
    // Checked on the qualified key, so the same key may appear under different headers. Opening a
    // header of the same path again does not allow its keys to be repeated.
    if (map.contains(qualified))
        return std::unexpected(Error{Error::Kind::DuplicateKey, std::move(qualified), {}});
    map.emplace(std::move(qualified), std::string(value));
    return {};
}

[[nodiscard]] std::expected<ConfigMap, Error> parse_config_str(std::string_view text) {
    ConfigMap map;
    header::Parser parser;
    std::string prefix;
    constexpr std::size_t slack = std::size_t{1} << 20;
    // Sixteen times the text plus 1 MiB, so 1,000 bytes of text allow 1,064,576. The comparison
    // comes before the multiplication, which could otherwise wrap round to a small budget.
    const std::size_t budget =
        text.size() > (SIZE_MAX - slack) / 16 ? SIZE_MAX : text.size() * 16 + slack;
    std::size_t stored = 0;
    for (const std::string_view line : split_lines(text)) {
        const std::size_t before = map.size();
        std::expected<void, Error> read = parse_line(map, parser, prefix, line);
        if (!read) return std::unexpected(std::move(read.error()));
        // Headers and blank lines add no pair and so cost nothing.
        if (map.size() == before) continue;
        // The pair just added holds at most the prefix and the line.
        stored += prefix.size() + line.size();
        // Tested after the pair is stored, so the total passes the budget by at most one pair.
        // Without a limit, long header names over many short lines would make the map far larger
        // than the text.
        if (stored > budget) return std::unexpected(Error{Error::Kind::KeysTooLong, {}, {}});
    }
    return map;
}

}  // namespace velorin::config
