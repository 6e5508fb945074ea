/*
 * Recognises '#' header lines and keeps the path of open header names up to date as they arrive.
 */
#include "document/header.hpp"

#include "document/text.hpp"

namespace velorin::header {

std::optional<Header> classify(std::string_view line) {
    // The '#' must be the very first character, so an indented one is content.
    if (line.empty() || line.front() != '#') return std::nullopt;
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    return Header{level, trim(line.substr(level))};
}

void PathChanges::apply(std::vector<std::string>& path) const {
    path.resize(pop < path.size() ? path.size() - pop : 0);
    path.push_back(name);
}

std::optional<std::expected<PathChanges, SkippedLevel>> Parser::parse_header(
    std::string_view line) {
    const std::optional<Header> header = classify(line);
    if (!header) return std::nullopt;
    // Checked before the path is touched, so a skipped level leaves it as it was.
    if (header->level > path_.size() + 1) return std::unexpected(SkippedLevel{});
    // With three names open, a level 2 header pops 3 - 2 + 1 = 2 and then adds its own. One level
    // deeper pops 0.
    PathChanges changes{path_.size() - header->level + 1, std::string(header->name)};
    changes.apply(path_);
    return changes;
}

}  // namespace velorin::header
