#pragma once
// The bars of a song in its own time: the entry song's beats grouped by its
// signature's beats per bar, timed by its tempo at a practice speed.
#include <cstdint>
#include <expected>
#include <string>

#include "game/game_error.hpp"
#include "song/model/tempo.hpp"

namespace velorin {

struct SongProgram;

class BarGrid {
  public:
    BarGrid() = default;
    // A song of `length` beats, `beats_per_bar` to a bar, at `tempo` (its own speed).
    BarGrid(Tempo tempo, double beats_per_bar, double length);
    // The grid of a program's entry song.
    [[nodiscard]] static std::expected<BarGrid, GameError> of(const SongProgram& program);

    // Every bar the song begins, the last one perhaps cut short; at least 1.
    std::uint32_t count() const { return count_; }
    // The beat bar `bar` (counted from 1) begins on.
    double start_beat(std::uint32_t bar) const;
    // The beat it ends on: the next bar's start, the song's end for the last.
    double end_beat(std::uint32_t bar) const;
    // Song seconds at `speed` (1 is the song's own tempo).
    double start_seconds(std::uint32_t bar, float speed) const;
    double end_seconds(std::uint32_t bar, float speed) const;
    // The length of one whole bar from the start of `bar`, in seconds at `speed`.
    double bar_seconds(std::uint32_t bar, float speed) const;
    // "bar 17 (0:42)": the bar and the time it begins at `speed`.
    std::string label(std::uint32_t bar, float speed) const;

  private:
    Tempo tempo_;
    double beats_per_bar_ = 4;
    double length_ = 0;
    std::uint32_t count_ = 1;
};

}  // namespace velorin
