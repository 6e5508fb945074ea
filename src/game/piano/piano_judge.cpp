/*
 * Judges key presses and releases against the chart's notes as time passes. A tap goes from Open
 * to Done; a hold that is pressed in time waits in Holding until it is released or advance sees
 * its end. Notes before first_ are Done, so scans begin there, and they stop early because the
 * notes ascend by start. advance should keep pace with press, or an overdue open note is found
 * ahead of the one due now.
 */
#include "game/piano/piano_judge.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

PianoJudge::PianoJudge(const PianoChart& chart, const Config& config)
    : notes_(chart.notes),
      states_(chart.notes.size(), NoteState::Open),
      grades_(chart.notes.size()),
      press_errors_(chart.notes.size(), 0.0f),
      config_(config),
      tally_(Tally::start(config)),
      length_(chart.length) {}

std::optional<std::size_t> PianoJudge::next_open(std::uint32_t key, float time) const {
    // Limits only how early a press may come; whether it is too late is left to the grading in
    // press.
    const float reach = time + config_.good_window;
    for (std::size_t i = first_; i < notes_.size() && notes_[i].start <= reach; ++i) {
        if (notes_[i].key == key && states_[i] == NoteState::Open) return i;
    }
    return std::nullopt;
}

void PianoJudge::finish(std::size_t index, Grade grade) {
    // Callers check the state first, so a note enters the tally once. first_ is left alone, which
    // lets advance finish notes while it loops.
    states_[index] = NoteState::Done;
    grades_[index] = grade;
    tally_.record(grade, config_);
}

void PianoJudge::skip_done() {
    while (first_ < notes_.size() && states_[first_] == NoteState::Done) ++first_;
}

std::optional<KeyJudged> PianoJudge::press(std::uint32_t key, float time) {
    const auto index = next_open(key, time);
    if (!index) return std::nullopt;
    // Negative when early, positive when late.
    const float error = time - notes_[*index].start;
    const auto grade = grade_for(std::fabs(error), config_);
    if (!grade) return std::nullopt;
    press_errors_[*index] = error;
    tally_.hits.record(error, time);
    if (notes_[*index].hold) {
        // The timing error is recorded at once, but the grade is only kept here; it is tallied
        // when the hold ends.
        states_[*index] = NoteState::Holding;
        grades_[*index] = *grade;
    } else {
        finish(*index, *grade);
        skip_done();
    }
    return KeyJudged{key, *grade, error};
}

std::optional<KeyJudged> PianoJudge::release(std::uint32_t key, float time) {
    for (std::size_t i = first_; i < notes_.size(); ++i) {
        if (notes_[i].key != key || states_[i] != NoteState::Holding) continue;
        const float end = notes_[i].end;
        const float early = std::fabs(end - time);
        std::optional<Grade> released;
        // Letting go late costs nothing. For an end at 3.0, a release at 2.9 is graded as 0.1
        // early unless that is within the perfect window.
        if (time >= end || early <= config_.perfect_window) {
            released = Grade::Perfect;
        } else {
            released = grade_for(early, config_);
        }
        // Let go too early: the hold is lost.
        const Grade grade = released ? worse(*grades_[i], *released) : Grade::Miss;
        std::optional<float> error;
        // Reports the error that decided the grade: the release's if it graded worse, else the
        // press's. A lost hold has none.
        if (released) error = *released > *grades_[i] ? time - end : press_errors_[i];
        finish(i, grade);
        skip_done();
        return KeyJudged{key, grade, error};
    }
    return std::nullopt;
}

std::vector<KeyJudged> PianoJudge::advance(float time) {
    std::vector<KeyJudged> events;
    // A note exactly good_window old is still open to a press. Holds are also completed here only
    // once their start has passed the cutoff, even if they end sooner.
    const float cutoff = time - config_.good_window;
    for (std::size_t i = first_; i < notes_.size() && notes_[i].start < cutoff; ++i) {
        if (states_[i] == NoteState::Open) {
            finish(i, Grade::Miss);
            events.push_back(KeyJudged{notes_[i].key, Grade::Miss});
        } else if (states_[i] == NoteState::Holding && time >= notes_[i].end) {
            const Grade grade = *grades_[i];
            finish(i, grade);
            events.push_back(KeyJudged{notes_[i].key, grade, press_errors_[i]});
        }
    }
    skip_done();
    return events;
}

Rank PianoJudge::rank() const {
    return rank_for(accuracy(), config_);
}

std::uint32_t PianoJudge::score() const {
    return score_for(tally_.points, notes_.size(), config_.max_score);
}

float PianoJudge::end_time() const {
    if (end_) return *end_ + config_.end_pad;
    if (notes_.empty()) return length_ + config_.end_pad;
    float last = notes_.front().hold ? notes_.front().end : notes_.front().start;
    // Each note is checked because a long hold can outlast later ones: a hold from 1 to 5 and a
    // tap at 3 give 5.
    for (const PianoNote& note : notes_) last = std::max(last, note.hold ? note.end : note.start);
    return last + config_.end_pad;
}

void PianoJudge::extend(const std::vector<PianoNote>& later) {
    // The added notes must not start before those already here, since scans rely on the order.
    // first_ stays valid because nothing in front of it moves.
    notes_.insert(notes_.end(), later.begin(), later.end());
    states_.resize(notes_.size(), NoteState::Open);
    grades_.resize(notes_.size());
    press_errors_.resize(notes_.size(), 0.0f);
}

void PianoJudge::drop_open() {
    std::vector<PianoNote> notes;
    std::vector<std::optional<Grade>> grades;
    std::vector<float> errors;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        if (states_[i] == NoteState::Open) continue;
        // A hold in progress is settled with its press grade. Dropped notes leave no miss and no
        // longer count in the total given to score_for.
        if (states_[i] == NoteState::Holding) finish(i, *grades_[i]);
        notes.push_back(notes_[i]);
        grades.push_back(grades_[i]);
        errors.push_back(press_errors_[i]);
    }
    notes_ = std::move(notes);
    grades_ = std::move(grades);
    press_errors_ = std::move(errors);
    states_.assign(notes_.size(), NoteState::Done);
    // What remains is Done, so notes added by a later extend begin exactly at first_.
    first_ = notes_.size();
}

bool PianoJudge::finished(float time) const {
    return all_done() && time >= end_time();
}

}  // namespace velorin
