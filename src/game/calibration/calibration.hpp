#pragma once
// One calibration: the metronome's clock, the taps taken against it and
// their summary. The click track plays through a song player of its own (a
// run paused under the settings keeps its song), and the clock follows the
// clicks' audio position as the sound system reports it, the way a run's
// clock follows its song, so the mark flashes on the clock notes are drawn
// by. The visual part plays the clicks muted; a game without sound runs the
// same clock on the game's steps. Taps are timed at their input event,
// `lag` seconds before the step that takes them.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "game/calibration/phase.hpp"
#include "game/calibration/tap_rules.hpp"
#include "game/play/clock.hpp"

namespace velorin {

class Audio;

class Calibration {
  public:
    // The clock counts in from this far before the first click.
    static constexpr float lead_in_seconds = 1.0f;
    // Once the summary shows, Confirm is ignored until no tap has come for
    // this long, so that taps going on past the last click (Space among
    // them) do not choose a row.
    static constexpr double settle_seconds = 1.0;

    // `audio` (none: silent) outlives the calibration.
    explicit Calibration(Audio* audio);
    ~Calibration();
    Calibration(const Calibration&) = delete;
    Calibration& operator=(const Calibration&) = delete;

    // The screen opens: ready, with the part chosen last; the click track
    // starts rendering so that it is there when the player starts.
    void open();
    void set_part(CalibrationPart part);
    // Counts in afresh; the taps of an earlier try are forgotten.
    void start();
    // Silence, and back to ready.
    void stop();
    // A tap `lag` seconds before the coming step: taken while running; once
    // done it only puts off the settling.
    void tap(float lag);
    // One step of 1/60 s: while running the clock advances and takes the
    // taps; true in the step in which the last click's time is over and the
    // summary is made.
    bool step();

    CalibrationPart part() const { return part_; }
    CalibrationPhase phase() const { return phase_; }
    // Seconds on the clicks' clock: negative while counting in towards the
    // first click.
    double now() const { return clock_.clock; }
    // The taps counted so far (or in the finished try).
    std::size_t counted_taps() const;
    // The finished try's summary (meaningful once done).
    const TapSummary& summary() const { return summary_; }
    // False while the summary has not shown for `settle_seconds` since it
    // came or since the last tap; true in the other phases.
    bool settled() const;
    std::vector<CalibrationRow> rows() const { return calibration_rows(phase_, summary_); }

  private:
    struct Clicks;  // the click track's player and render
    bool with_clicks() const;

    Audio* audio_;
    std::unique_ptr<Clicks> clicks_;
    CalibrationPart part_ = CalibrationPart::sound;
    CalibrationPhase phase_ = CalibrationPhase::ready;
    SongClock clock_ = SongClock::start(lead_in_seconds);
    std::vector<float> pending_;  // lags of taps the next step takes
    std::vector<double> taps_;    // on the clicks' clock
    TapSummary summary_;
    std::size_t quiet_steps_ = 0;  // since done or the last tap after it
};

// How bright the metronome's mark is at `now` on the clicks' clock: 1 for
// 50 ms from a click, then fading to nothing before the next; 0 before the
// first and after the last.
float mark_glow(double now);
// The click last reached at `now` (0 is the first count-in click); none
// before the first.
std::optional<std::size_t> last_click(double now);

}  // namespace velorin
