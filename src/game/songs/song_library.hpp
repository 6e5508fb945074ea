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
#include "game/game_error.hpp"
#include "game/songs/library.hpp"
#include "store/best_accuracies.hpp"
#include "store/scores.hpp"
#include "store/song_modes.hpp"

namespace velorin {

class SongLibrary {
  public:
    // Replaces every song.
    void set(std::vector<songs::Listing> listings);
    void push(songs::Listing listing);
    // For this run only: the choices on the song list are kept as they were.
    // Songs that play in lanes only stay in lanes.
    void set_all_modes(SongMode mode);
    // The player's choice on the song list, remembered in `chosen_modes`;
    // false for a song that plays in lanes only.
    bool flip_mode(std::size_t index);
    // The modes chosen before: a song listed (now or later) under one of
    // these file names plays in the chosen mode instead of its own.
    void restore_modes(SongModes chosen);

    // Imports a dropped file into `save_folder`; the index of its song.
    [[nodiscard]] std::expected<std::size_t, GameError> import(
        const std::filesystem::path& path, const std::filesystem::path& save_folder);
    // Lists an imported song, in place of the song of the same file name if
    // there is one; its index.
    std::size_t adopt(songs::Listing listing);

    std::size_t size() const { return songs_.size(); }
    const std::vector<songs::LibrarySong>& songs() const { return songs_; }
    SongMode mode_of(std::size_t index) const { return modes_[index]; }
    songs::SongSource source_of(std::size_t index) const { return sources_[index]; }

    const SongModes& chosen_modes() const { return chosen_; }
    const Scores& scores() const { return scores_; }
    Scores& scores() { return scores_; }
    // The accuracy of each best score.
    const BestAccuracies& accuracies() const { return accuracies_; }
    BestAccuracies& accuracies() { return accuracies_; }

  private:
    // The chosen mode of the song's file name, else its own.
    SongMode mode_for(const songs::LibrarySong& song) const;

    std::vector<songs::LibrarySong> songs_;
    std::vector<SongMode> modes_;
    std::vector<songs::SongSource> sources_;
    Scores scores_;
    BestAccuracies accuracies_;
    SongModes chosen_;
};

}  // namespace velorin
