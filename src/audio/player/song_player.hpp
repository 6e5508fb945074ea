#pragma once
// Plays one song program through the sound system: the layers are rendered
// ahead (SongRender), then only mixed live by a MasterMix in a sink. Each game
// frame `update` applies the parameter bindings and the tempo binding and
// runs the jumps between songs. Every song a jump can reach from the
// current one is rendered ahead on worker threads: the targets of its
// mid-song jumps from the moment it is entered, the next song as soon as
// the end-of-song decision is certain (else half a second before the end).
// A follower mix built from such a render takes over sample-exactly at the
// trigger beat's frame or at the song's end frame. Every render runs on the
// player's own RenderPool, which cancels and joins them when the player goes.
// Used by the game thread only.
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/effects/params.hpp"
#include "audio/mixer/master_mix.hpp"
#include "audio/player/playback.hpp"
#include "audio/player/prepared_song.hpp"
#include "audio/player_error.hpp"
#include "audio/system/sound_system.hpp"

namespace velorin {

class SongPlayer {
  public:
    // How long before a song's end the end-of-song jump is decided, and the
    // next song starts rendering when its decision was not certain earlier.
    static constexpr double look_ahead_seconds = 0.5;
    // How far the mix is ahead of a mid-song jump's trigger beat when the
    // jump is decided and its follower sent: room for a late game frame;
    // twice the output buffer is added to it.
    static constexpr double decide_ahead_seconds = 0.05;

    explicit SongPlayer(SoundSystem& system);
    ~SongPlayer();

    // Starts rendering the program's entry song in the background.
    SongRender prepare(std::shared_ptr<const SongProgram> program) {
        return prepare_at(std::move(program), 0.0f);
    }
    // `level_from`: the program the song's level is measured on, when it is
    // not the one played (see `SongRenderRequest::level_program`).
    SongRender prepare_at(std::shared_ptr<const SongProgram> program, float start_beat,
                          std::shared_ptr<const SongProgram> level_from = nullptr);

    // The game's parameter values (they override the songs' defaults).
    void set_game_values(ParamValues values) { game_values_ = std::move(values); }
    // Whether songs rendered from now on are levelled (on unless turned off):
    // off, every song plays its own mix.
    void set_levelling(bool on) { levelling_ = on; }

    // Waits for the render, then plays the entry song from the render's start
    // beat; a render without buffers is rendered again here. The render is
    // only read, so it can be played again. With `hold_seconds` the mix starts
    // with that hold (see `hold_at`); with `start_beat` it starts there
    // instead of at the render's start beat, on that beat's frame.
    [[nodiscard]] std::expected<void, PlayerError> play_prepared(
        const SongRender& render, std::optional<double> hold_seconds = std::nullopt,
        std::optional<float> start_beat = std::nullopt);

    // Once per game frame: bindings, the tempo binding and the jumps.
    [[nodiscard]] std::expected<void, PlayerError> update();

    void stop();
    // The end of a run: music that ends by itself (a song without jumps or a
    // loop of its own, or a program that is over) plays on to its end; music
    // that would go on fades out over `fade_seconds` and stops.
    void play_out(float fade_seconds);
    // True when the music playing now comes to an end by itself.
    bool ends_by_itself() const;
    void pause();
    void resume();
    // The music comes to rest at song time `seconds`, fading out over the
    // 30 ms before it, and stays there (its clock too) until the hold is
    // released or moved; then it fades back in over 30 ms from there. Holds
    // the song playing now only.
    void hold_at(double seconds);
    void release_hold();

    // The song clock: frames mixed (less those the sink's converter still
    // holds) ÷ 44100 less the output latency, never
    // below zero; zero without a running mix. At rest at a hold: the hold.
    std::chrono::nanoseconds position() const;

    void set_master_volume(float volume);
    void set_speed(float speed);

    // The song playing now; nothing when stopped.
    std::optional<std::string> current_song() const;
    // True once the music is over: the last song's end has passed without a
    // jump and its mix has nothing left to play.
    bool finished() const;
    bool playing() const { return sink_.has_value(); }
    // True when every song a jump of the current song can reach (so far as it
    // is rendered ahead) has finished rendering.
    bool renders_ahead_ready() const;
    // The running mix's control block (tests watch its frame counter).
    std::shared_ptr<const SharedMix> mix_control() const { return shared_; }

  private:
    struct LayerBinding {
        std::size_t mix_index = 0;
        std::optional<VolumeBinding> volume;
        std::optional<PanBinding> pan;
        std::optional<CutoffBinding> cutoff;
    };

    // What a song's mix needs from the player while it runs.
    struct SongState {
        std::vector<LayerBinding> bindings;
        std::optional<TempoBinding> tempo_binding;
        Tempo tempo;
        ParamValues defaults;
        std::optional<double> end_seconds;  // none for a self-looping song
        float length = 0.0f;                // beats
    };

    // A mix built for a song, not yet playing.
    struct BuiltMix {
        std::unique_ptr<MixState> state;
        std::shared_ptr<SharedMix> shared;
        std::shared_ptr<FollowerQueue> followers;
        std::shared_ptr<StingerQueue> stingers;
        SongState song;
    };

    // A song rendered ahead, for the jumps that go to it at this tempo.
    struct AheadRender {
        std::string song;
        std::optional<float> tempo;
        std::shared_ptr<const SongRender> render;
    };

    struct Rendering {
        std::shared_ptr<const SongRender> render;
        DecidedJump jump;
        // False while the decision is only foreseen: decide_jump has not run
        // yet (it runs at the look-ahead) and no follower has been sent.
        bool decided = true;
    };
    struct HandedOver {
        BuiltMix mix;  // its state has gone to the running mix
        DecidedJump jump;
    };
    struct DecidedWithoutRender {
        DecidedJump jump;
    };
    struct NoJump {};
    using NextSong =
        std::variant<std::monostate, Rendering, HandedOver, DecidedWithoutRender, NoJump>;

    // A mid-song jump decided shortly before its trigger beat.
    struct MidDecided {
        DecidedMidJump jump;
        std::shared_ptr<const SongRender> render;  // none: not rendered ahead
        std::uint64_t take_over_frame = 0;         // the trigger beat's frame
        bool exact = false;                        // the trigger lies before the song's end frame
    };
    struct MidHandedOver {
        BuiltMix mix;  // its state has gone to the running mix
        DecidedMidJump jump;
        std::shared_ptr<const SongRender> render;
    };
    using MidJump = std::variant<std::monostate, MidDecided, MidHandedOver>;

    SongRenderRequest request_for(const std::string& song, std::optional<float> tempo) const;
    [[nodiscard]] std::expected<BuiltMix, PlayerError> build_mix(
        const std::string& song, float start_beat, const RenderedSong& rendered,
        std::optional<std::uint64_t> take_over_frame = std::nullopt) const;
    [[nodiscard]] std::expected<void, PlayerError> enter_song_from(const std::string& song,
                                                                   float start_beat,
                                                                   std::optional<float> tempo,
                                                                   const RenderedSong* prepared);
    [[nodiscard]] std::expected<void, PlayerError> run_jumps();
    std::expected<void, PlayerError> run_mid_jump(double clock);
    [[nodiscard]] std::expected<void, PlayerError> finish_mid_jump();
    std::expected<void, PlayerError> enter_mid_target(
        const DecidedMidJump& jump, const std::shared_ptr<const SongRender>& render);
    void render_ahead();
    std::shared_ptr<const SongRender> render_of(const std::string& song, std::optional<float> tempo,
                                                float start_beat);
    void foresee_next_song();
    [[nodiscard]] std::expected<void, PlayerError> prepare_next_song();
    void start_next_song(std::optional<DecidedJump> jump);
    [[nodiscard]] std::expected<void, PlayerError> receive_next_song(bool wait);
    std::expected<void, PlayerError> finish_jump();
    void fire_transition(const std::optional<JumpTransition>& transition, const Tempo& leaving);
    void apply_bindings();
    float parameter(std::string_view name) const;
    void drop_song();

    SoundSystem& system_;
    // Declared before every member that holds a render, so that those are
    // cancelled before the pool joins its workers.
    RenderPool renders_;
    std::optional<SinkHandle> sink_;
    std::shared_ptr<SharedMix> shared_;
    std::shared_ptr<FollowerQueue> followers_;
    std::shared_ptr<StingerQueue> stingers_;
    std::optional<Playback> playback_;
    NextSong next_;
    MidJump mid_;
    std::vector<AheadRender> ahead_;  // the current song's mid-song jump targets
    SongState song_;
    ParamValues game_values_;
    std::string last_song_;
    std::chrono::nanoseconds latency_{0};
    float master_volume_ = 1.0f;
    std::optional<std::uint64_t> entry_hold_;  // the frame play_prepared starts held at
    // When on, muted and unsoloed layers are not rendered; the game leaves it off.
    bool skip_switch_ = false;
    bool levelling_ = true;
};

}  // namespace velorin
