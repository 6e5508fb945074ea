/*
 * Grades a lanes chart held as notes and a parallel list of optional grades, where an empty grade
 * means still open. A press grades the first open note of its lane, and advance turns the overdue
 * ones into misses. Both lower ungraded_, which with the end time decides when the run is
 * finished. The notes must stay in time order.
 */
#include "game/play/play.hpp"

#include <cmath>

namespace velorin {

Play::Play(const Chart& chart, const Config& config)
    : notes_(chart.notes),
      grades_(chart.notes.size()),
      ungraded_(chart.notes.size()),
      config_(config),
      tally_(Tally::start(config)),
      length_(chart.length) {}

std::optional<std::size_t> Play::next_in_lane(std::uint32_t lane) const {
    if (lane > 3) return std::nullopt;
    for (std::size_t i = cursors_[lane]; i < notes_.size(); ++i) {
        if (notes_[i].lane == lane && !grades_[i]) return i;
    }
    return std::nullopt;
}

std::optional<Judged> Play::press(std::uint32_t lane, float time) {
    const auto index = next_in_lane(lane);
    if (!index) return std::nullopt;
    const ChartNote& note = notes_[*index];
    const float error = time - note.time;
    // Without a grade the press changes nothing: the note stays open and no miss is recorded.
    const auto grade = grade_for(std::fabs(error), config_);
    if (!grade) return std::nullopt;
    grades_[*index] = *grade;
    ungraded_ -= 1;
    tally_.record(*grade, config_);
    tally_.hits.record(error, time);
    return Judged{lane, note.time, *grade, error};
}

std::vector<Judged> Play::advance(float time) {
    std::vector<Judged> misses;
    const float cutoff = time - config_.good_window;
    // The scan stops at the first note not yet overdue, hence the need for time order. With a good
    // window of 0.1 s at time 5.0, notes before 4.9 are passed.
    while (past_ < notes_.size() && notes_[past_].time < cutoff) {
        if (!grades_[past_]) {
            grades_[past_] = Grade::Miss;
            ungraded_ -= 1;
            tally_.record(Grade::Miss, config_);
            misses.push_back(Judged{notes_[past_].lane, notes_[past_].time, Grade::Miss});
        }
        ++past_;
    }
    // The cursors only shorten later searches; next_in_lane tests each note again, so a cursor
    // left behind by a press does no harm.
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        std::size_t& cursor = cursors_[lane];
        while (cursor < notes_.size() && !(notes_[cursor].lane == lane && !grades_[cursor]))
            ++cursor;
    }
    return misses;
}

bool Play::all_judged() const {
    return ungraded_ == 0;
}

Rank Play::rank() const {
    return rank_for(accuracy(), config_);
}

std::uint32_t Play::score() const {
    return score_for(tally_.points, notes_.size(), config_.max_score);
}

float Play::end_time() const {
    if (end_) return *end_ + config_.end_pad;
    if (notes_.empty()) return length_ + config_.end_pad;
    return notes_.back().time + config_.end_pad;
}

// Added notes must be later than those present, since past_ does not go back and end_time reads
// the last note. The resized grades start empty, so the new notes are open.
void Play::extend(const std::vector<ChartNote>& later) {
    notes_.insert(notes_.end(), later.begin(), later.end());
    grades_.resize(notes_.size());
    ungraded_ += later.size();
}

void Play::drop_open() {
    std::vector<ChartNote> notes;
    std::vector<std::optional<Grade>> grades;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        if (!grades_[i]) continue;
        notes.push_back(notes_[i]);
        grades.push_back(grades_[i]);
    }
    notes_ = std::move(notes);
    grades_ = std::move(grades);
    // Every note kept has a grade, so the cursors and past_ go to the end, where notes from a
    // later extend would begin.
    cursors_.fill(notes_.size());
    past_ = notes_.size();
    ungraded_ = 0;
}

bool Play::finished(float time) const {
    return all_judged() && time >= end_time();
}

}  // namespace velorin
