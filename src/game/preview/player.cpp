/*
 * Takes a preview from highlight to sound by polling: step() lets the highlight's delay pass,
 * starts one render with std::async and, on a later call, hands the finished clip to the sound
 * system. wanted_ holds the goal, flight_ the render under way and playing_ the song handed over.
 * Moving the highlight resets these, while the last clip stays kept for its song.
 */
#include "game/preview/player.hpp"

#include <chrono>
#include <cstdio>

#include "audio/system/sound_system.hpp"
#include "io/escape.hpp"

namespace velorin::preview {
namespace {

// A wait of zero seconds only polls. The future must still hold its shared state, so get() may not
// have been called on it.
bool ready(const std::future<std::expected<Clip, GameError>>& result) {
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

Player::Player(Render render) : render_(std::move(render)) {}

Player::~Player() {
    stop();
    // The cancelled renders end at their next note; their futures wait here.
}

std::optional<std::size_t> Player::playing_song() const {
    // playing_ itself stays set after the source has ended, which keeps step() from starting the
    // same preview again.
    if (control_ && control_->ended.load(std::memory_order_acquire)) return std::nullopt;
    return playing_;
}

std::optional<std::size_t> Player::rendering_song() const {
    if (!flight_) return std::nullopt;
    return flight_->song;
}

void Player::highlight(std::optional<std::size_t> song, const std::filesystem::path& path,
                       double now) {
    if (song == wanted_) return;
    wanted_ = song;
    wanted_path_ = song ? path : std::filesystem::path();
    wanted_since_ = now;
    wanted_failed_ = false;
    stop_playing();
    if (flight_ && flight_->song != song) drop_flight();
}

void Player::stop() {
    wanted_.reset();
    wanted_failed_ = false;
    stop_playing();
    drop_flight();
}

void Player::stop_playing() {
    // The flag goes up before control_ is released, because the source is told to fade only
    // through this shared object.
    if (control_) control_->stop.store(true, std::memory_order_release);
    control_.reset();
    playing_.reset();
}

void Player::drop_flight() {
    if (!flight_) return;
    flight_->cancel->store(true, std::memory_order_relaxed);
    // The destructor of a future from std::async blocks until its task ends, so the future is
    // parked here until reap() finds it ready.
    retired_.push_back(std::move(flight_->result));
    flight_.reset();
    ++renders_dropped_;
}

void Player::reap() {
    std::erase_if(retired_, [](const auto& result) { return ready(result); });
}

void Player::step(double now, SoundSystem* system, float gain) {
    reap();
    if (control_) control_->gain.store(gain, std::memory_order_relaxed);
    if (!wanted_ || !system || !system->present() || playing_ || wanted_failed_) return;
    if (now - wanted_since_ < delay_seconds) return;

    std::optional<Clip> clip;
    if (kept_song_ == wanted_ && kept_) {
        clip = kept_;
    } else if (!flight_) {
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        auto result = std::async(
            std::launch::async,
            [render = render_, path = wanted_path_, cancel] { return render(path, cancel.get()); });
        flight_ = Flight{*wanted_, std::move(cancel), std::move(result)};
        ++renders_started_;
        return;
    } else if (ready(flight_->result)) {
        auto result = flight_->result.get();
        flight_.reset();
        if (!result) {
            std::fprintf(stderr, "No preview of %s: %s\n",
                         io::escape_controls(wanted_path_.filename().string()).c_str(),
                         io::escape_controls(result.error().display()).c_str());
            wanted_failed_ = true;
            return;
        }
        kept_song_ = wanted_;
        // Copied before the move below empties the result; both clips share one sample buffer.
        kept_ = *result;
        clip = std::move(*result);
    }
    if (!clip) return;
    control_ = std::make_shared<LoopControl>();
    control_->gain.store(gain, std::memory_order_relaxed);
    system->play(std::make_unique<LoopSource>(clip->samples, clip->rate, control_));
    playing_ = wanted_;
}

}  // namespace velorin::preview
