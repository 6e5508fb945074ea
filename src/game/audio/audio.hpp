#pragma once
// The one object through which the game uses sound: the sound system, the
// song player, the prepared song with the key it was prepared under, the
// master gain of the volume setting and the interface cues. It hides the
// engine's errors: a failure prints one line to standard error and the game
// carries on.
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/player/song_player.hpp"
#include "audio/system/sound_system.hpp"
#include "game/game_error.hpp"

namespace velorin {

class Audio {
  public:
    // The four interface tones: duration in seconds and frequency in Hz.
    struct CueTone {
        float seconds;
        float frequency;
    };
    static constexpr CueTone cue_tones[] = {
        {0.04f, 660.0f}, {0.09f, 990.0f}, {0.07f, 440.0f}, {0.04f, 770.0f}};

    // Opens the default output device; nothing (and nothing printed) when no
    // device opens, and the game then plays without sound.
    static std::unique_ptr<Audio> open(float volume,
                                       std::uint32_t buffer_frames = SoundSystem::default_buffer);
    // Over a given system (tests drive it without a device).
    Audio(std::unique_ptr<SoundSystem> system, float volume);
    ~Audio();

    // gain = loudness(volume), applied at once to a playing song.
    void set_volume(float volume);
    float gain() const { return gain_; }

    // Stops the song. The same key as the prepared song keeps its render (a
    // restart plays the rendered layers again); another key renders anew.
    // `level_from`: the program as written when `program` is a backing made
    // of it; the song plays at its level.
    void prepare(const std::string& key, std::shared_ptr<const SongProgram> program,
                 float start_beat = 0.0f, std::shared_ptr<const SongProgram> level_from = nullptr);
    bool ready() const;
    // Plays the prepared song, or says why it cannot (its render failed).
    // With `hold` it starts held there (see `hold_at`); with `from_beat` the
    // music starts on that beat's sample instead of the prepared start.
    [[nodiscard]] std::expected<void, GameError> start(
        std::optional<float> hold = std::nullopt, std::optional<float> from_beat = std::nullopt);
    // Once per game frame while playing; "Song update failed: {}" on failure.
    void update();
    // The song clock in seconds while playing, else `fallback`.
    float position(float fallback) const;
    void pause();
    void resume();
    // The playing song comes to rest at song time `seconds` (a 30 ms fade
    // before it) until released, then fades back in from there.
    void hold_at(float seconds);
    void release_hold();
    void stop();
    // A finished run's music plays on to its natural end (under the results);
    // music that would never end fades out over a second and a half.
    void play_out();
    bool playing() const { return playing_; }

    // Plays interface tone `index` (0 to 3) scaled by the gain.
    void cue(std::size_t index);

    // Once per frame: while `active`, the captured output mix (48000 Hz
    // stereo, after the master gain) is appended to `out`; otherwise the
    // capture is stopped.
    void feed_capture(bool active, std::vector<float>& out);

    SoundSystem& system() { return *system_; }
    SongPlayer& player() { return player_; }
    const std::optional<SongRender>& prepared() const { return prepared_; }

  private:
    std::unique_ptr<SoundSystem> system_;
    SongPlayer player_;
    std::optional<SongRender> prepared_;
    std::optional<std::string> prepared_key_;
    float gain_ = 1.0f;
    bool playing_ = false;
};

}  // namespace velorin
