/*
 * Drives a calibration try one step at a time, from the count-in to the summary. Opening prepares
 * the click track once and later tries reuse it; starting resets the clock and the taps. Taps wait
 * as lags until the next step has advanced the clock, which turns them into click-track times. The
 * step that passes the end time summarizes them and silences the clicks.
 */
#include "game/calibration/calibration.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "audio/player/song_player.hpp"
#include "game/audio/audio.hpp"
#include "game/calibration/metronome.hpp"

namespace velorin {
namespace {

// The mark stays fully lit for three frames after a click, so every click
// shows whole whatever the frame it falls in, then fades.
constexpr double glow_hold_seconds = 0.05;
// A time constant and not a duration: the glow drops to about 37% over each 0.12 s.
constexpr double glow_fade_seconds = 0.12;

constexpr std::array<double, metronome::clicks> click_times() {
    std::array<double, metronome::clicks> times{};
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = metronome::click_time(i);
    return times;
}
// Ascending, as the binary search in tap_errors_ms needs.
constexpr std::array<double, metronome::clicks> clicks_at = click_times();

}  // namespace

struct Calibration::Clicks {
    explicit Clicks(SoundSystem& system) : player(system) {}
    SongPlayer player;  // before the render, which its pool renders
    std::optional<SongRender> render;
    bool playing = false;
};

Calibration::Calibration(Audio* audio) : audio_(audio) {}

// Defined here because the unique_ptr can only delete Clicks where that type is complete.
Calibration::~Calibration() = default;

void Calibration::open() {
    stop();
    // Reopening keeps the render already made. Without audio there is no click track, and the
    // clock runs on steps alone.
    if (!audio_ || clicks_) return;
    auto program = metronome::program();
    if (!program) {
        std::fprintf(stderr, "The metronome failed to load: %s\n",
                     program.error().display().c_str());
        // clicks_ stays empty, so a failed load leaves a silent calibration that still runs.
        return;
    }
    clicks_ = std::make_unique<Clicks>(audio_->system());
    clicks_->render =
        clicks_->player.prepare(std::make_shared<const SongProgram>(std::move(*program)));
}

void Calibration::set_part(CalibrationPart part) {
    // Ignored while running, since step reads the part to choose the click volume and the taps
    // belong to one part.
    if (phase_ != CalibrationPhase::running) part_ = part;
}

void Calibration::start() {
    stop();
    phase_ = CalibrationPhase::running;
}

void Calibration::stop() {
    if (clicks_ && clicks_->playing) {
        clicks_->player.stop();
        clicks_->playing = false;
    }
    phase_ = CalibrationPhase::ready;
    clock_ = SongClock::start(lead_in_seconds);
    pending_.clear();
    taps_.clear();
    summary_ = {};
    quiet_steps_ = 0;
}

void Calibration::tap(float lag) {
    if (phase_ == CalibrationPhase::running) pending_.push_back(lag);
    if (phase_ == CalibrationPhase::done) quiet_steps_ = 0;
}

bool Calibration::with_clicks() const {
    return clicks_ && clicks_->render;
}

bool Calibration::step() {
    if (phase_ == CalibrationPhase::done) ++quiet_steps_;
    if (phase_ != CalibrationPhase::running) return false;
    // The block uses clicks_ and audio_ without testing them, so it relies on tick returning true
    // only when told that there are clicks.
    if (clock_.tick(with_clicks(), lead_in_seconds)) {
        // The visual part plays the clicks muted, for their clock.
        const float volume = part_ == CalibrationPart::sound ? audio_->gain() : 0.0f;
        clicks_->player.set_master_volume(volume);
        if (auto started = clicks_->player.play_prepared(*clicks_->render); started) {
            clicks_->player.set_master_volume(volume);
            clicks_->playing = true;
        } else {
            std::fprintf(stderr, "Failed to start the metronome: %s\n",
                         started.error().display().c_str());
        }
    }
    // Stays empty when no clicks play, which tells the clock to advance without an audio position.
    std::optional<double> position;
    if (clicks_ && clicks_->playing) {
        if (auto updated = clicks_->player.update(); !updated)
            std::fprintf(stderr, "Metronome update failed: %s\n",
                         updated.error().display().c_str());
        position = std::chrono::duration<double>(clicks_->player.position()).count();
    }
    clock_.advance(position, 0.0f);
    // Done after the clock advances, because a lag counts back from this step: at clock 3.00 a lag
    // of 0.01 gives a tap at 2.99. It also comes before the end test, so taps taken by the last
    // step still count.
    for (const float lag : pending_) taps_.push_back(clock_.clock - static_cast<double>(lag));
    pending_.clear();
    if (clock_.clock < metronome::end_time) return false;
    summary_ = summarize_taps(tap_errors_ms(taps_, clicks_at, metronome::count_in_clicks));
    phase_ = CalibrationPhase::done;
    if (clicks_ && clicks_->playing) {
        clicks_->player.stop();
        clicks_->playing = false;
    }
    return true;
}

std::size_t Calibration::counted_taps() const {
    if (phase_ == CalibrationPhase::done) return summary_.taps;
    // Recomputed by the summary's own rules, so count-in taps and second taps on a click do not
    // raise the number shown during a try.
    return tap_errors_ms(taps_, clicks_at, metronome::count_in_clicks).size();
}

bool Calibration::settled() const {
    // At 1/60 s a step, about 60 steps without a tap settle it.
    return phase_ != CalibrationPhase::done ||
           static_cast<double>(quiet_steps_) * step_seconds >= settle_seconds;
}

std::optional<std::size_t> last_click(double now) {
    if (now < 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(std::floor(now / metronome::beat_seconds));
    // At 1.3 s this gives 1.3 / 0.6, rounded down to click 2. Times past the end stay on the last
    // click, 27.
    return std::min(index, metronome::clicks - 1);
}

float mark_glow(double now) {
    const auto click = last_click(now);
    if (!click) return 0.0f;
    const double age = now - metronome::click_time(*click);
    // Only the last click can get this old, as every earlier one is replaced by its successor
    // after a beat.
    if (age > metronome::beat_seconds) return 0.0f;
    if (age < glow_hold_seconds) return 1.0f;
    // At an age of 0.17 s this is exp(-1), about 0.37; just before the next click it is about
    // 0.01.
    return static_cast<float>(std::exp(-(age - glow_hold_seconds) / glow_fade_seconds));
}

}  // namespace velorin
