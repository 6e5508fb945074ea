#pragma once
// The songs the player can pick: each with the mode it is played in now, where
// it came from, and the best scores of every song. Imports add to it or
// replace the song of the same file name.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "game/chart/settings.hpp"
#include "game/songs/library.hpp"
#include "store/scores.hpp"

namespace velorin {

class SongLibrary {
  public:
    // Replaces every song.
    void set(std::vector<songs::Listing> listings);
    void push(songs::Listing listing);
    void set_all_modes(SongMode mode);
    void flip_mode(std::size_t index);

    // Imports a dropped file into `save_folder`; the index of its song.
    std::expected<std::size_t, std::string> import(const std::filesystem::path& path,
                                                   const std::filesystem::path& save_folder);

    std::size_t size() const { return songs_.size(); }
    const std::vector<songs::Song>& songs() const { return songs_; }
    SongMode mode_of(std::size_t index) const { return modes_[index]; }
    songs::SongSource source_of(std::size_t index) const { return sources_[index]; }

    const Scores& scores() const { return scores_; }
    Scores& scores() { return scores_; }

  private:
    std::vector<songs::Song> songs_;
    std::vector<SongMode> modes_;
    std::vector<songs::SongSource> sources_;
    Scores scores_;
};

}  // namespace velorin
