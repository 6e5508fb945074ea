#include "document/config_lines.hpp"

#include "document/text.hpp"

namespace velorin::config {

std::string Error::display() const {
    if (kind == Kind::SkippedLevel) return "Subheader found without a corresponding header";
    return "Multiple values found for key: " + key;
}

std::expected<void, Error> parse_line(ConfigMap& map, header::Parser& parser, std::string& prefix,
                                      std::string_view line) {
    if (auto header = parser.parse_header(line)) {
        if (!*header) return std::unexpected(Error{Error::Kind::SkippedLevel, {}});
        // Rebuilt from the open path, cutting back to the kept names so that a
        // header costs its own length rather than the whole path's.
        const std::vector<std::string>& path = parser.path();
        std::size_t keep = 0;
        std::size_t length = 0;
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
    if (map.contains(qualified)) return std::unexpected(Error{Error::Kind::DuplicateKey, std::move(qualified)});
    map.emplace(std::move(qualified), std::string(value));
    return {};
}

std::expected<ConfigMap, Error> parse_config_str(std::string_view text) {
    ConfigMap map;
    header::Parser parser;
    std::string prefix;
    for (const std::string_view line : split_lines(text)) {
        std::expected<void, Error> read = parse_line(map, parser, prefix, line);
        if (!read) return std::unexpected(std::move(read.error()));
    }
    return map;
}

}  // namespace velorin::config
