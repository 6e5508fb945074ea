#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// The mode the player chose for each song on the song list ("lanes" or
// "piano"), by the song's file name, kept in modes.cfg in the save directory
// so that a song plays the next start as it was left. The store keeps the
// words as they are; the game reads the ones it knows.
class SongModes {
  public:
    using Map = std::map<std::string, std::string, std::less<>>;

    // Reads "{mode} {file name}" lines; lines without a file name are
    // skipped and a later line for the same file wins.
    static SongModes parse(std::string_view text);

    // One "{mode} {file name}" line per song, ordered by file name.
    std::string serialize() const;

    void choose(std::string_view file_name, std::string_view mode);
    std::optional<std::string_view> chosen(std::string_view file_name) const;
    const Map& entries() const { return entries_; }

    bool operator==(const SongModes&) const = default;

  private:
    Map entries_;
};

}  // namespace velorin
