/*
 * Keeps the songs in three vectors in step, so that one index names a song, its mode and its
 * source. Songs come in through push or replace an entry in adopt, and both ask mode_for which
 * mode the song starts in. The player's choices are held apart by file name, so they outlive a
 * replaced list and apply to songs that are listed later.
 */
#include "game/songs/song_library.hpp"

#include <algorithm>

#include "io/propagate.hpp"

namespace velorin {
namespace {

// The mode words of modes.cfg; a word of another version is left alone.
constexpr std::string_view lanes_word = "lanes";
constexpr std::string_view piano_word = "piano";

// Callers take an empty result as no choice made, so the song's mode is not changed by an unknown
// word.
std::optional<SongMode> mode_named(std::string_view word) {
    if (word == lanes_word) return SongMode::Lanes;
    if (word == piano_word) return SongMode::Piano;
    return std::nullopt;
}

}  // namespace

void SongLibrary::set(std::vector<songs::Listing> listings) {
    songs_.clear();
    modes_.clear();
    sources_.clear();
    for (songs::Listing& listing : listings) push(std::move(listing));
}

void SongLibrary::push(songs::Listing listing) {
    // Must come before the song is moved out below, since the lookup needs its file name.
    modes_.push_back(mode_for(listing.song));
    sources_.push_back(listing.source);
    songs_.push_back(std::move(listing.song));
}

void SongLibrary::set_all_modes(SongMode mode) {
    for (std::size_t i = 0; i < songs_.size(); ++i)
        modes_[i] = songs_[i].piano ? mode : SongMode::Lanes;
}

bool SongLibrary::flip_mode(std::size_t index) {
    // The index must be in range; it is not checked here. A refused flip records no choice.
    if (!songs_[index].piano) return false;
    SongMode& mode = modes_[index];
    mode = mode == SongMode::Lanes ? SongMode::Piano : SongMode::Lanes;
    chosen_.choose(songs_[index].file_name, mode == SongMode::Piano ? piano_word : lanes_word);
    return true;
}

void SongLibrary::restore_modes(SongModes chosen) {
    chosen_ = std::move(chosen);
    for (std::size_t i = 0; i < songs_.size(); ++i) {
        const auto word = chosen_.chosen(songs_[i].file_name);
        // Unlike mode_for, this has no fallback: a song without a usable choice keeps the mode it
        // has now.
        if (const auto mode = word ? mode_named(*word) : std::nullopt; mode && songs_[i].piano)
            modes_[i] = *mode;
    }
}

SongMode SongLibrary::mode_for(const songs::LibrarySong& song) const {
    const auto word = chosen_.chosen(song.file_name);
    // The word counts only if the song has a piano mode; otherwise the song's own mode is used.
    if (const auto mode = word ? mode_named(*word) : std::nullopt; mode && song.piano) return *mode;
    return song.mode();
}

std::expected<std::size_t, GameError> SongLibrary::import(
    const std::filesystem::path& path, const std::filesystem::path& save_folder) {
    VELORIN_TRY(listing, songs::import_file(path, save_folder));
    return adopt(std::move(*listing));
}

std::size_t SongLibrary::adopt(songs::Listing listing) {
    // The size stands for "not found". It is also the index a pushed song gets: with 3 songs
    // listed, a new one lands at 3.
    std::size_t index = songs_.size();
    for (std::size_t i = 0; i < songs_.size(); ++i) {
        if (songs_[i].file_name == listing.song.file_name) index = i;
    }
    if (index < songs_.size()) {
        // Taken from the new song before it is moved, as the replacement may differ from the old
        // one in having a piano mode.
        modes_[index] = mode_for(listing.song);
        // The entry counts as imported from now on, whatever source the listing or the old song
        // had.
        sources_[index] = songs::SongSource::Imported;
        songs_[index] = std::move(listing.song);
    } else {
        listing.source = songs::SongSource::Imported;
        push(std::move(listing));
    }
    return index;
}

}  // namespace velorin
