#pragma once
// The judge of a piano run: taps are judged on their press, holds on their
// press and their release; scoring, health and ranks are those of lanes play.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/config.hpp"
#include "game/judge/grade.hpp"
#include "game/judge/tally.hpp"
#include "game/piano/piano_chart.hpp"

namespace velorin {

// One judgement of piano mode: the key, the grade and the timing that decided
// it (seconds, late positive): a press's distance from its note's start, or an
// early release's from its end when that cost more than the press; none for a
// miss.
struct KeyJudged {
    std::uint32_t key = 0;
    Grade grade = Grade::Miss;
    std::optional<float> error = std::nullopt;

    // The same judgement on the same key; the error is a measurement, which
    // tests compare within a tolerance of their own.
    friend bool operator==(const KeyJudged& a, const KeyJudged& b) {
        return a.key == b.key && a.grade == b.grade;
    }
};

enum class NoteState : std::uint8_t { Open, Holding, Done };

class PianoJudge {
  public:
    PianoJudge(const PianoChart& chart, const Config& config);

    // Judges a press of `key`: the first open note on the key among those that
    // start no later than the good window after `time`. A tap is scored at once,
    // a hold starts holding with the press grade. Nothing when no note is in reach.
    std::optional<KeyJudged> press(std::uint32_t key, float time);

    // Finishes the first holding note on `key`.
    std::optional<KeyJudged> release(std::uint32_t key, float time);

    // Misses open notes whose start is more than the good window before `time`
    // and completes holds whose end has been reached; events in note order.
    std::vector<KeyJudged> advance(float time);

    // The index of the note a press of `key` at `time` would judge, if any.
    std::optional<std::size_t> next_open(std::uint32_t key, float time) const;

    float accuracy() const { return tally_.accuracy(); }
    Rank rank() const;
    std::uint32_t score() const;
    float end_time() const;
    bool all_done() const { return first_ == notes_.size(); }
    // The first note that is not done.
    std::size_t first_open() const { return first_; }
    bool finished(float time) const;

    // Practice: the run ends at `seconds` (plus the end pad) instead of after
    // its last note; more notes (a loop's next pass, later in time) join the
    // chart; the notes not judged yet leave it, a hold being played counting
    // its press (a loop ended by the player).
    void set_end(float seconds) { end_ = seconds; }
    void extend(const std::vector<PianoNote>& later);
    void drop_open();

    const std::vector<PianoNote>& notes() const { return notes_; }
    NoteState state(std::size_t index) const { return states_[index]; }
    // The grade of a done note, or the press grade of a holding one.
    std::optional<Grade> grade(std::size_t index) const { return grades_[index]; }
    const std::array<std::uint32_t, 4>& counts() const { return tally_.counts; }
    float points() const { return tally_.points; }
    std::uint32_t combo() const { return tally_.combo; }
    std::uint32_t max_combo() const { return tally_.max_combo; }
    float health() const { return tally_.health; }
    const HitErrors& hits() const { return tally_.hits; }
    float length() const { return length_; }
    const Config& config() const { return config_; }

  private:
    void finish(std::size_t index, Grade grade);
    void skip_done();

    std::vector<PianoNote> notes_;
    std::vector<NoteState> states_;
    std::vector<std::optional<Grade>> grades_;
    std::vector<float> press_errors_;  // of the notes struck so far
    std::size_t first_ = 0;            // the first note that is not done
    Config config_;
    Tally tally_;
    float length_ = 0;
    std::optional<float> end_;
};

}  // namespace velorin
