#pragma once
// One run of a four-lane chart: judges lane presses against the next note of
// the lane, turns notes that went by unplayed into misses and keeps the tally.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/chart/chart.hpp"
#include "game/config.hpp"
#include "game/judge/grade.hpp"
#include "game/judge/tally.hpp"

namespace velorin {

class Play {
  public:
    Play(const Chart& chart, const Config& config);

    // Judges a press of `lane` at song time `time` against the lane's next
    // unjudged note; a press outside the good window judges nothing.
    std::optional<Judged> press(std::uint32_t lane, float time);

    // Turns every unjudged note more than the good window before `time` into a
    // miss; returns those misses in chart order.
    std::vector<Judged> advance(float time);

    bool all_judged() const;
    float accuracy() const { return tally_.accuracy(); }
    Rank rank() const;
    std::uint32_t score() const;
    float end_time() const;
    bool finished(float time) const;

    // Practice: the run ends at `seconds` (plus the end pad) instead of after
    // its last note; more notes (a loop's next pass, later in time) join the
    // chart; the notes not judged yet leave it (a loop ended by the player).
    void set_end(float seconds) { end_ = seconds; }
    void extend(const std::vector<ChartNote>& later);
    void drop_open();

    // The index of the first unjudged note of `lane`, if any.
    std::optional<std::size_t> next_in_lane(std::uint32_t lane) const;

    const std::vector<ChartNote>& notes() const { return notes_; }
    const std::vector<std::optional<Grade>>& grades() const { return grades_; }
    const std::array<std::uint32_t, 4>& counts() const { return tally_.counts; }
    float points() const { return tally_.points; }
    std::uint32_t combo() const { return tally_.combo; }
    std::uint32_t max_combo() const { return tally_.max_combo; }
    float health() const { return tally_.health; }
    const HitErrors& hits() const { return tally_.hits; }
    float length() const { return length_; }
    const Config& config() const { return config_; }

  private:
    std::vector<ChartNote> notes_;
    std::vector<std::optional<Grade>> grades_;
    std::array<std::size_t, 4> cursors_{};
    std::size_t past_ = 0;  // every note before this one has a grade
    std::size_t ungraded_ = 0;
    Config config_;
    Tally tally_;
    float length_ = 0;
    std::optional<float> end_;
};

}  // namespace velorin
