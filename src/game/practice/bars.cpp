/*
 * Cuts a song into equal groups of beats and finds the seconds at their edges. The constructor
 * settles the beats per bar, the length and the count; after that each query clamps its bar number
 * to 1..count, works out a beat and only then asks the tempo for seconds, divided by the speed.
 */
#include "game/practice/bars.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

// A bar that starts this close to the song's end is no bar of its own.
constexpr double beat_margin = 1e-4;
// No song is cut into more bars than this.
constexpr double max_bars = 100000;

}  // namespace

BarGrid::BarGrid(Tempo tempo, double beats_per_bar, double length)
    : tempo_(std::move(tempo)),
      beats_per_bar_(beats_per_bar > 0 ? beats_per_bar : 4),
      length_(std::isfinite(length) && length > 0 ? length : 0) {
    // With 4 beats to a bar, 16 beats give ceil(3.999975) = 4 bars and 17 give 5. Without the
    // margin a length of 16.00001 would gain a fifth, all but empty bar. A length of 0 gives a
    // count below 1, which the clamp lifts to 1.
    const double bars = std::ceil((length_ - beat_margin) / beats_per_bar_);
    count_ = static_cast<std::uint32_t>(std::clamp(bars, 1.0, max_bars));
}

std::expected<BarGrid, GameError> BarGrid::of(const SongProgram& program) {
    auto timing = entry_timing(program);
    if (!timing) return std::unexpected(std::move(timing.error()));
    const Song* song = program.resolve_song(program.entry);
    const double beats = song ? song->signature.beats_per_bar : 4;
    return BarGrid(std::move(timing->tempo), beats, timing->length);
}

double BarGrid::start_beat(std::uint32_t bar) const {
    const std::uint32_t at = std::clamp<std::uint32_t>(bar, 1, count_);
    return beats_per_bar_ * (at - 1);
}

double BarGrid::end_beat(std::uint32_t bar) const {
    // In a song of 10 beats with 4 to a bar, bar 3 starts on beat 8 and ends on 10, not on 12.
    return std::min(start_beat(bar) + beats_per_bar_, std::max(length_, start_beat(bar)));
}

double BarGrid::start_seconds(std::uint32_t bar, float speed) const {
    return tempo_.seconds_at(start_beat(bar)) / speed;
}

double BarGrid::end_seconds(std::uint32_t bar, float speed) const {
    return tempo_.seconds_at(end_beat(bar)) / speed;
}

double BarGrid::bar_seconds(std::uint32_t bar, float speed) const {
    const double start = start_beat(bar);
    // Measures a full bar even where the song ends inside it, unlike `end_seconds` minus
    // `start_seconds`.
    return (tempo_.seconds_at(start + beats_per_bar_) - tempo_.seconds_at(start)) / speed;
}

std::string BarGrid::label(std::uint32_t bar, float speed) const {
    const auto seconds =
        static_cast<long long>(std::floor(std::max(start_seconds(bar, speed), 0.0)));
    return fmt::format("bar {} ({}:{:02})", std::clamp<std::uint32_t>(bar, 1, count_), seconds / 60,
                       seconds % 60);
}

}  // namespace velorin
