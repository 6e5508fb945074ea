/*
 * Runs a piano game around one queue of key events. Computer keys, MIDI pitches and the autopilot
 * only append to it; judging waits until update drains it. There an event that leaves its key's
 * state unchanged is dropped, while others reach the sound first, then resume a hold kept from a
 * pause or go to the judge. Expired holds and missed notes follow. suspend and stop both empty the
 * queue, but suspend also remembers which keys had a hold in play.
 */
#include "game/piano/piano_play.hpp"

#include <algorithm>

#include "io/propagate.hpp"

namespace velorin {

namespace {

constexpr float flash_fall = 0.18f;      // seconds a key flash takes to fade
constexpr float bot_hold_early = 0.03f;  // the autopilot lets a hold go this much before its end
constexpr float bot_tap_length = 0.08f;
constexpr float bot_shortest_press = 0.04f;

}  // namespace

// The per-key arrays have max_piano_keys entries, so keys_ is clamped to that for the loops over
// them.
PianoPlay::PianoPlay(const PianoChart& chart, const Config& config)
    : judge_(chart, config),
      base_(chart.base),
      moved_(chart.moved),
      keys_(std::min(chart.keys, max_piano_keys)),
      clock_(-config.lead_in),
      fall_time_(config.fall_time) {
    set_keyboard_layout(KeyboardLayout::zigzag);
}

std::expected<PianoPlay, GameError> PianoPlay::from_program(const SongProgram& program,
                                                            const Config& config,
                                                            KeyboardWidth width) {
    VELORIN_TRY(chart, piano_chart(program, default_hold_min, width));
    return PianoPlay(*chart, config);
}

void PianoPlay::set_keyboard_layout(KeyboardLayout layout) {
    std::vector<std::uint32_t> keys;
    keys.reserve(judge_.notes().size());
    for (const PianoNote& note : judge_.notes()) keys.push_back(note.key);
    computer_keys_ = ComputerKeys(layout, keys_, base_, default_window(layout, keys_, base_, keys));
}

bool PianoPlay::key(std::string_view code, bool down, float lag) {
    if (autopilot_) return false;
    const ComputerKey taken = computer_keys_.take(code, down);
    if (taken.key) queue_.push_back(KeyEvent{*taken.key, down, lag});
    return taken.taken;
}

bool PianoPlay::pitch_key(std::int32_t pitch, bool down, float lag) {
    if (autopilot_) return false;
    // Widened to 64 bits so the subtraction cannot overflow. With base -21, pitch 0 is key 21 and
    // pitch -22 gives -1, which is refused.
    const std::int64_t key = static_cast<std::int64_t>(pitch) - base_;
    if (key < 0 || key >= keys_) return false;
    queue_.push_back(KeyEvent{static_cast<std::uint32_t>(key), down, lag, false});
    return true;
}

void PianoPlay::drive_autopilot() {
    const auto& notes = judge_.notes();
    // Holds kept from a pause are pressed again first; update passes the event to take_back, which
    // clears the flag and so prevents another press next step.
    for (std::size_t i = judge_.first_open(); i < notes.size(); ++i) {
        const std::uint32_t key = notes[i].key;
        if (!suspended_[key] || judge_.state(i) != NoteState::Holding) continue;
        bot_release_[key] = std::max(notes[i].end - bot_hold_early, clock_ + bot_shortest_press);
        queue_.push_back(KeyEvent{key, true});
    }
    // Releases go before new presses: the loop below skips a key still in bot_release_, so a
    // repeated note would otherwise start a step later.
    for (std::uint32_t key = 0; key < keys_; ++key) {
        if (bot_release_[key] && clock_ >= *bot_release_[key]) {
            bot_release_[key].reset();
            queue_.push_back(KeyEvent{key, false});
        }
    }
    for (std::size_t i = judge_.first_open(); i < notes.size() && notes[i].start <= clock_; ++i) {
        const PianoNote& note = notes[i];
        if (judge_.state(i) != NoteState::Open || bot_release_[note.key]) continue;
        const float until = note.hold ? note.end - bot_hold_early : note.start + bot_tap_length;
        // A late press still gets 0.04 s: a tap at 2.00 first seen at clock 2.06 is due for
        // release at 2.10, not 2.08.
        bot_release_[note.key] = std::max(until, clock_ + bot_shortest_press);
        queue_.push_back(KeyEvent{note.key, true});
    }
}

std::vector<KeyJudged> PianoPlay::update(float clock, float dt, KeySound* sound) {
    clock_ = clock;
    if (autopilot_) drive_autopilot();
    std::vector<KeyJudged> events;
    while (!queue_.empty()) {
        const KeyEvent event = queue_.front();
        queue_.pop_front();
        // Key repeats end here, and so does the up-event of a key that suspend already let go.
        if (down_[event.key] == event.down) continue;
        down_[event.key] = event.down;
        if (sound && event.sounds) sound->changed(event.key, event.down);
        if (take_back(event, events)) continue;
        const float at = clock_ - event.lag;
        const auto judged =
            event.down ? judge_.press(event.key, at) : judge_.release(event.key, at);
        if (judged) events.push_back(*judged);
    }
    // After the queue, so a key that came back in time in this very step keeps its hold.
    release_expired(events);
    // Misses come after the presses, so a lagged press can still reach its note.
    for (const KeyJudged& missed : judge_.advance(clock_)) events.push_back(missed);
    for (const KeyJudged& event : events) {
        last_ = event;
        last_age_ = 0;
        if (event.grade != Grade::Miss) flash_[event.key] = 1;
    }
    // A fresh flash fades within its first step: at a dt of 1/60 it is left at about 0.91.
    for (float& level : flash_) level = std::max(level - dt / flash_fall, 0.0f);
    last_age_ += dt;
    return events;
}

void PianoPlay::release_all() {
    for (std::uint32_t key = 0; key < keys_; ++key) {
        if (down_[key]) queue_.push_back(KeyEvent{key, false});
    }
}

void PianoPlay::suspend(KeySound* sound) {
    if (sound) sound->silence();
    for (std::uint32_t key = 0; key < keys_; ++key) {
        if (!down_[key]) continue;
        down_[key] = false;
        const auto& notes = judge_.notes();
        for (std::size_t i = judge_.first_open(); i < notes.size(); ++i) {
            if (notes[i].key == key && judge_.state(i) == NoteState::Holding)
                suspended_[key] = true;
        }
    }
    suspended_at_ = clock_;
    bot_release_.fill(std::nullopt);
    queue_.clear();
}

float PianoPlay::resume_deadline() const {
    return suspended_at_ + judge_.config().good_window;
}

// True means the event is used up: the hold goes on under its first press and the judge hears
// nothing. False lets update judge the event as usual.
bool PianoPlay::take_back(const KeyEvent& event, std::vector<KeyJudged>& events) {
    if (!event.down || !suspended_[event.key]) return false;
    suspended_[event.key] = false;
    if (clock_ - event.lag <= resume_deadline()) return true;
    // Back too late: the hold ended at the pause, and this is a new press.
    if (const auto released = judge_.release(event.key, suspended_at_)) events.push_back(*released);
    return false;
}

void PianoPlay::release_expired(std::vector<KeyJudged>& events) {
    if (clock_ <= resume_deadline()) return;
    for (std::uint32_t key = 0; key < keys_; ++key) {
        if (!suspended_[key]) continue;
        suspended_[key] = false;
        if (const auto released = judge_.release(key, suspended_at_)) events.push_back(*released);
    }
}

// Key states are dropped without telling the judge; flashes and the last judgement stay as they
// were.
void PianoPlay::stop(KeySound* sound) {
    if (sound) sound->silence();
    down_.fill(false);
    suspended_.fill(false);
    bot_release_.fill(std::nullopt);
    queue_.clear();
}

}  // namespace velorin
