/*
 * Runs one song and the interface tones over a single sound system, with a playing flag that
 * decides which calls reach the song player. A song must be prepared before start can play it;
 * update then has to run each frame for as long as it plays. The stored gain is already converted
 * from the volume setting, and both songs and tones take it from there.
 */
#include "game/audio/audio.hpp"

#include <chrono>
#include <cstdio>

#include "audio/mixer/loudness.hpp"
#include "audio/mixer/voice_source.hpp"
#include "audio/synth/tone.hpp"

namespace velorin {

std::unique_ptr<Audio> Audio::open(float volume, std::uint32_t buffer_frames) {
    auto system = SoundSystem::try_with_buffer(buffer_frames);
    if (!system) return nullptr;
    return std::make_unique<Audio>(std::move(*system), volume);
}

// The player is built from the system, so system_ must stay declared before player_; destruction
// then also ends the player first.
Audio::Audio(std::unique_ptr<SoundSystem> system, float volume)
    : system_(std::move(system)), player_(*system_), gain_(loudness(volume)) {}

Audio::~Audio() {
    player_.stop();
}

void Audio::set_volume(float volume) {
    gain_ = loudness(volume);
    if (playing_) player_.set_master_volume(gain_);
}

void Audio::prepare(const std::string& key, std::shared_ptr<const SongProgram> program,
                    float start_beat, std::shared_ptr<const SongProgram> level_from) {
    // Stopping comes before the key test, so a restart under the same key returns with a stopped
    // song whose render can be played again. Only the key is compared: another program or start
    // beat under an unchanged key keeps the old render.
    player_.stop();
    playing_ = false;
    if (prepared_ && prepared_key_ == key) return;
    prepared_.reset();  // cancelled before the new render queues behind it
    prepared_ = player_.prepare_at(std::move(program), start_beat, std::move(level_from));
    prepared_key_ = key;
}

bool Audio::ready() const {
    return prepared_ && prepared_->is_ready();
}

std::expected<void, GameError> Audio::start(std::optional<float> hold,
                                            std::optional<float> from_beat) {
    // With nothing prepared this counts as success, but playing_ stays false, so position keeps
    // giving its fallback.
    if (!prepared_) return {};
    player_.set_master_volume(gain_);
    if (auto started = player_.play_prepared(*prepared_, hold, from_beat); !started) {
        std::fprintf(stderr, "Failed to start the song: %s\n", started.error().display().c_str());
        return std::unexpected(started.error());
    }
    player_.set_master_volume(gain_);
    playing_ = true;
    return {};
}

void Audio::update() {
    // Runs even with no song playing, because cues use the same system.
    system_->collect();
    if (!playing_) return;
    if (auto updated = player_.update(); !updated) {
        std::fprintf(stderr, "Song update failed: %s\n", updated.error().display().c_str());
    }
}

float Audio::position(float fallback) const {
    if (!playing_) return fallback;
    return static_cast<float>(std::chrono::duration<double>(player_.position()).count());
}

void Audio::pause() {
    if (playing_) player_.pause();
}

void Audio::resume() {
    if (playing_) player_.resume();
}

void Audio::hold_at(float seconds) {
    if (playing_) player_.hold_at(seconds);
}

void Audio::release_hold() {
    if (playing_) player_.release_hold();
}

void Audio::stop() {
    player_.stop();
    playing_ = false;
}

void Audio::play_out() {
    constexpr float fade_seconds = 1.5f;
    if (!playing_) return;
    player_.play_out(fade_seconds);
    // The player may have nothing left to play out, so the flag is read back from it.
    playing_ = player_.playing();
}

void Audio::cue(std::size_t index) {
    if (index >= std::size(cue_tones)) return;
    const CueTone tone = cue_tones[index];
    const auto duration = std::chrono::nanoseconds(static_cast<std::int64_t>(tone.seconds * 1e9f));
    system_->play(std::make_unique<VoiceSource>(
        Tone::make(duration, tone.frequency, 0.0f, 0.12f, 0.9995f), gain_));
}

void Audio::feed_capture(bool active, std::vector<float>& out) {
    MixCapture& capture = system_->capture();
    if (!active) {
        if (capture.is_recording()) capture.stop();
        return;
    }
    if (!capture.is_recording()) capture.start();
    capture.take_into(out);
}

}  // namespace velorin
