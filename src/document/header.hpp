#pragma once
// Header lines and the path of open headers, shared by section documents and
// configuration files. A header is a line whose very first character is '#';
// its level is the number of leading '#', its name the rest, trimmed.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorin::header {

struct Header {
    std::size_t level;
    std::string_view name;
};

// The header on this line, or nothing for a content line.
std::optional<Header> classify(std::string_view line);

// What an accepted header does to the open path: drop `pop` names, then
// push `name`.
struct PathChanges {
    std::size_t pop;
    std::string name;

    void apply(std::vector<std::string>& path) const;
};

// The header went more than one level deeper than the open path.
struct SkippedLevel {};

class Parser {
  public:
    // Nothing for a content line; the changes for an accepted header (already
    // applied to the open path); `SkippedLevel` for a header of level L when
    // L > depth + 1.
    std::optional<std::expected<PathChanges, SkippedLevel>> parse_header(std::string_view line);

    std::size_t depth() const { return path_.size(); }
    const std::vector<std::string>& path() const { return path_; }

  private:
    std::vector<std::string> path_;
};

}  // namespace velorin::header
