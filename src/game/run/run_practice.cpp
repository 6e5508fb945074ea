// The practice side of a run: a part of the song with its own end, and a
// loop whose passes follow each other with a bar of count-in clicks.
#include <limits>

#include "game/audio/audio.hpp"
#include "game/piano/piano_voices.hpp"
#include "game/run/run.hpp"

namespace velorin {
namespace {

// A count-in click lands in the step in which its time is reached.
constexpr double step_tolerance = 1e-6;

void set_end(Session& session, float seconds) {
    if (Play* play = session.lanes()) play->set_end(seconds);
    if (PianoPlay* piano = session.piano()) piano->judge().set_end(seconds);
}

}  // namespace

void Run::apply_plan(Session& session, const Chart& chart, const PianoChart* piano) {
    pass_ = 0;
    passes_added_ = 1;
    clicks_done_ = 0;
    pass_source_ = {};
    piano_source_.reset();
    if (!cut()) return;
    if (!plan_->loop) {
        set_end(session, static_cast<float>(plan_->to_seconds));
        return;
    }
    // A loop ends only when the player ends it; the next pass's notes are
    // always in the run, so that they fall in during the count-in.
    set_end(session, std::numeric_limits<float>::infinity());
    pass_source_ = chart;
    if (piano) piano_source_ = *piano;
    add_pass_to(session, 1);
}

void Run::add_pass(std::uint32_t pass) {
    if (session_) add_pass_to(*session_, pass);
}

void Run::add_pass_to(Session& session, std::uint32_t pass) {
    if (Play* play = session.lanes()) {
        play->extend(pass_chart(pass_source_, *plan_, pass).notes);
    } else if (PianoPlay* piano = session.piano(); piano && piano_source_) {
        piano->judge().extend(pass_piano_chart(*piano_source_, *plan_, pass).notes);
    }
    passes_added_ = pass + 1;
}

std::expected<void, GameError> Run::step_loop(float note_offset_ms) {
    const double now = clock_.clock;
    const double next = plan_->from_seconds + plan_->pass_offset(pass_ + 1);
    const double count_in = next - plan_->count_in;
    while (clicks_done_ < plan_->clicks &&
           now + step_tolerance >= count_in + plan_->click_every * clicks_done_) {
        // The first click of the bar is the high one.
        if (audio_) audio_->cue(clicks_done_ == 0 ? 1 : 0);
        ++clicks_done_;
    }
    if (now + step_tolerance < next) return {};
    ++pass_;
    clicks_done_ = 0;
    if (passes_added_ <= pass_ + 1) add_pass(pass_ + 1);
    if (run_audio_ && clock_.audio_started)
        return audio_->start(music_hold(note_offset_ms), static_cast<float>(plan_->from_beat));
    return {};
}

bool Run::end_loop() {
    if (!session_ || !plan_ || !plan_->loop) return false;
    if (Play* play = session_->lanes()) play->drop_open();
    if (PianoPlay* piano = session_->piano()) {
        piano->stop(piano_voices_.get());
        piano->judge().drop_open();
    }
    set_end(*session_, 0.0f);
    return true;
}

}  // namespace velorin
