#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// Best scores by score key (a song's file name, "#piano" added for piano
// runs), kept in scores.cfg in the save directory, ordered byte-wise by key.
class Scores {
  public:
    using Map = std::map<std::string, std::uint32_t, std::less<>>;

    // Reads "{score} {key}" lines; lines that do not fit are skipped and a
    // later line with the same key wins. Escapes in the key ("\\", "\t",
    // "\n", "\r", "\xHH") are read back.
    static Scores parse(std::string_view text);

    // One "{score} {key}" line per entry, in key order, the key's control
    // characters, backslashes and end spaces escaped.
    std::string serialize() const;

    // Keeps the score when it beats the stored one (0 when none); true when kept.
    bool record(std::string_view key, std::uint32_t score);

    std::optional<std::uint32_t> best(std::string_view key) const;
    const Map& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    bool operator==(const Scores&) const = default;

  private:
    Map entries_;
};

}  // namespace velorin
