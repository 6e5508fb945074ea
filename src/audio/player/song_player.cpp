/*
 * Plays a song program from the game thread: a rendered song becomes a mix on a sink, steered
 * through its SharedMix. After the start, update() writes the parameter-bound values and then
 * checks the clock for mid-song jumps and the song's end. A mid-song jump renders its target on
 * the spot and starts a new sink, while an end-of-song jump normally renders ahead and hands the
 * new state to the running mix through the follower queue. next_ records how far that has come,
 * and finish_jump then swaps the game thread's view to the new song.
 */
#include "audio/player/song_player.hpp"

#include <algorithm>
#include <cmath>

#include "audio/render/document_bank.hpp"
#include "audio/render/layer_render.hpp"
#include "audio/render/note_source.hpp"
#include "audio/render/offline_mix.hpp"

namespace velorin {

namespace {

// A song that jumps only to itself, unconditionally, at its own tempo and to
// a beat inside it loops by itself; the beat it loops to.
std::optional<float> self_loop_beat(const Song& song, const std::string& name, float length) {
    if (song.jumps.size() != 1) return std::nullopt;
    const Jump& jump = song.jumps.front();
    if (jump.condition || jump.tempo || jump.target != name) return std::nullopt;
    const float skip = jump.skip.value_or(0.0f);
    // The negated comparison refuses NaN too. With a length of 16, a skip of 16 is no loop and
    // takes the follower path, while −2 loops to beat 0.
    if (!(skip < length)) return std::nullopt;
    return std::max(skip, 0.0f);
}

std::chrono::nanoseconds seconds(double value) {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(value * 1e9)));
}

}  // namespace

SongPlayer::SongPlayer(SoundSystem& system) : system_(system) {}

SongPlayer::~SongPlayer() {
    stop();
}

SongRender SongPlayer::prepare_at(std::shared_ptr<const SongProgram> program, float start_beat) {
    system_.prepare_sink();  // ready when the song starts
    // The entry name has to be read before the next line moves the program away.
    SongRenderRequest request = request_for(program->entry, std::nullopt);
    return SongRender::start(std::move(program), std::move(request), start_beat);
}

SongRenderRequest SongPlayer::request_for(const std::string& song,
                                          std::optional<float> tempo) const {
    SongRenderRequest request;
    request.song = song;
    request.tempo_override = tempo;
    request.game_values = game_values_;
    request.skip_switch = skip_switch_;
    return request;
}

// A value set by the game wins over the song's default; a name known to neither reads as 0, which
// silences a volume bound to it.
float SongPlayer::parameter(std::string_view name) const {
    if (auto found = game_values_.find(name); found != game_values_.end()) return found->second;
    if (auto found = song_.defaults.find(name); found != song_.defaults.end()) return found->second;
    return 0.0f;
}

std::expected<SongPlayer::BuiltMix, PlayerError> SongPlayer::build_mix(
    const std::string& name, float start_beat, std::optional<float> tempo,
    const RenderedSong& rendered) const {
    const SongProgram& program = *playback_->program;
    const Song* song = program.resolve_song(name);
    if (!song) return std::unexpected(PlayerError::make(PlayerError::Kind::song, name));
    (void)tempo;  // already resolved into the rendered song's tempo map
    BuiltMix built;
    SongState& state = built.song;
    state.tempo = rendered.tempo;
    state.length = rendered.length;
    state.defaults = ParamValues(song->params.begin(), song->params.end());
    state.tempo_binding = song->tempo_binding;

    MixSetup setup;
    setup.layers = mixer_layers(rendered, &setup.controls);
    for (std::size_t i = 0, mix = 0; i < rendered.layers.size(); ++i) {
        // mix_index counts only layers that have a buffer and must agree with the layer order in
        // setup, because apply_bindings addresses the SharedMix by it. With buffers for layers 0
        // and 2 only, layer 2 gets mix index 1.
        if (!rendered.buffers[i]) continue;
        const Layer& layer = *rendered.layers[i];
        LayerBinding binding;
        binding.mix_index = mix++;
        if (const auto* volume = std::get_if<VolumeBinding>(&layer.volume))
            binding.volume = *volume;
        if (const auto* pan = std::get_if<PanBinding>(&layer.pan)) binding.pan = *pan;
        binding.cutoff = layer.cutoff;
        state.bindings.push_back(std::move(binding));
    }
    const auto loop = self_loop_beat(*song, name, rendered.length);
    const std::uint64_t end_frame = frame_at(rendered.tempo.seconds_at(rendered.length));
    if (loop) {
        // At a steady 120 bpm, a 16-beat song looping to beat 4 jumps from 8 s back to 2 s, that
        // is from frame 352800 to 88200. No end time is set then, so run_jumps prepares no next
        // song.
        setup.self_loop = std::pair{frame_at(rendered.tempo.seconds_at(*loop)), end_frame};
    } else {
        setup.follower_frame = end_frame;
        state.end_seconds = rendered.tempo.seconds_at(rendered.length);
    }
    setup.start_frame = frame_at(rendered.tempo.seconds_at(start_beat));
    built.shared = std::make_shared<SharedMix>(setup.controls, master_volume_);
    // Kept alive past its layers only while a next song may come.
    built.shared->set_expects_follower(!loop && !song->jumps.empty());
    built.followers = std::make_shared<FollowerQueue>();
    built.stingers = std::make_shared<StingerQueue>();
    setup.shared = built.shared;
    setup.followers = built.followers;
    setup.stingers = built.stingers;
    built.state = make_mix_state(std::move(setup));
    return built;
}

std::expected<void, PlayerError> SongPlayer::enter_song_from(const std::string& name,
                                                             float start_beat,
                                                             std::optional<float> tempo,
                                                             const RenderedSong* prepared) {
    if (!playback_->record_entry(name))
        return std::unexpected(PlayerError::make(PlayerError::Kind::song, name));
    last_song_ = name;
    std::optional<RenderedSong> own;
    if (!prepared) {
        auto rendered = render_song(*playback_->program, request_for(name, tempo));
        if (!rendered) return std::unexpected(std::move(rendered.error()));
        own = std::move(*rendered);
        prepared = &*own;
    }
    auto built = build_mix(name, start_beat, tempo, *prepared);
    if (!built) return std::unexpected(std::move(built.error()));

    // The old sink is stopped only once the new mix is built, so after a mid-song jump the leaving
    // song sounds on while the target renders on this thread.
    if (sink_) sink_->stop();
    sink_.reset();
    // Drops an end-of-song jump still in preparation; destroying an unfinished SongRender asks it
    // to cancel.
    next_ = std::monostate{};
    auto sink = system_.create_sink();
    if (!sink) {
        drop_song();
        return std::unexpected(PlayerError::make(PlayerError::Kind::sink));
    }
    sink_ = std::move(sink);
    shared_ = built->shared;
    followers_ = built->followers;
    stingers_ = built->stingers;
    song_ = std::move(built->song);
    sink_->append(std::make_unique<MasterMix>(std::move(built->state), &system_.spent()));
    // Needs the new song_, shared_ and sink_ in place: it reads the bindings of the first and
    // writes to the other two.
    apply_bindings();
    return {};
}

std::expected<void, PlayerError> SongPlayer::play_prepared(const SongRender& render) {
    stop();
    latency_ = system_.output_latency();
    // Play counts and random state start afresh here, while jumps within the program carry them
    // on.
    playback_.emplace();
    playback_->program = render.program();
    const auto& result = render.result();
    // A render that delivered no buffers is tried again here.
    auto entered = enter_song_from(render.song(), render.start_beat(), std::nullopt,
                                   result ? &*result : nullptr);
    if (!entered) drop_song();
    return entered;
}

void SongPlayer::apply_bindings() {
    if (!shared_) return;
    for (const LayerBinding& binding : song_.bindings) {
        if (binding.volume) {
            shared_->set_layer_volume(
                binding.mix_index,
                std::max(parameter(binding.volume->param) * binding.volume->scale, 0.0f));
        }
        // The floor of 1 Hz keeps the filter steerable: a stored 0 would make set_layer_cutoff
        // refuse every later write, so a parameter that dips to 0 once would freeze the layer's
        // cutoff.
        if (binding.cutoff && shared_->layer_cutoff(binding.mix_index) > 0.0f) {
            shared_->set_layer_cutoff(
                binding.mix_index,
                std::max(binding.cutoff->cutoff_at(parameter(binding.cutoff->param)), 1.0f));
        }
        if (binding.pan) {
            shared_->set_layer_pan(
                binding.mix_index,
                std::clamp(binding.pan->pan_at(parameter(binding.pan->param)), -1.0f, 1.0f));
        }
    }
    if (song_.tempo_binding && sink_) {
        sink_->set_speed(
            std::max(parameter(song_.tempo_binding->param) * song_.tempo_binding->scale, 0.0f));
    }
}

std::expected<void, PlayerError> SongPlayer::update() {
    system_.collect();
    if (!sink_ || !playback_) return {};
    apply_bindings();
    return run_jumps();
}

std::expected<void, PlayerError> SongPlayer::run_jumps() {
    const double clock = std::chrono::duration<double>(position()).count();
    // Mid-song jumps take effect at the first frame at or after their beat.
    if (auto jump = playback_->take_mid_jump(song_.tempo.beat_at(clock), song_.tempo, game_values_,
                                             song_.defaults)) {
        // The transition of a mid-song jump does not sound.
        return enter_song_from(jump->target, jump->skip, jump->tempo, nullptr);
    }
    if (!song_.end_seconds) return {};
    const double end = *song_.end_seconds;
    // The clock trails the mix by the output latency; a mix that has ended
    // has reached its end too, and so has one whose follower took over at the
    // end frame (its counter stops there, a latency short of the end).
    const bool over =
        clock >= end || (shared_ && (shared_->ended() || shared_->position() >= frame_at(end)));
    // prepare_next_song moves next_ off monostate whatever it decides, so decide_jump counts a
    // play once per ending. Testing `over` as well covers an end that passed between two updates.
    if (std::holds_alternative<std::monostate>(next_) &&
        (over || clock + look_ahead_seconds >= end)) {
        if (auto prepared = prepare_next_song(); !prepared) return prepared;
    }
    if (std::holds_alternative<Rendering>(next_)) {
        // Before the end this returns at once if the render is not ready; at the end it waits and
        // holds up the game thread.
        if (auto received = receive_next_song(over); !received) return received;
    }
    if (over) return finish_jump();
    return {};
}

std::expected<void, PlayerError> SongPlayer::prepare_next_song() {
    auto jump = playback_->decide_jump(song_.tempo, song_.length, game_values_, song_.defaults);
    if (!jump) {
        next_ = NoJump{};
        return {};
    }
    // Without a queue to hand a follower over, only the decision is kept; finish_jump then renders
    // the target when the end is reached.
    if (!followers_) {
        next_ = DecidedWithoutRender{std::move(*jump)};
        return {};
    }
    SongRender render =
        SongRender::start(playback_->program, request_for(jump->target, jump->tempo), jump->skip);
    next_ = Rendering{std::move(render), std::move(*jump)};
    return {};
}

std::expected<void, PlayerError> SongPlayer::receive_next_song(bool wait) {
    Rendering& rendering = std::get<Rendering>(next_);
    if (!wait && !rendering.render.is_ready()) return {};
    const auto& result = rendering.render.result();
    if (!result) {
        // The jump is abandoned: the song ends as it is.
        const PlayerError error = result.error();
        // The error is copied beforehand because this assignment destroys the SongRender that
        // gives access to it. Clearing the end time then keeps run_jumps from preparing again, and
        // dropping the follower flag lets the mix end with its layers.
        next_ = std::monostate{};
        song_.end_seconds.reset();
        if (shared_) shared_->set_expects_follower(false);
        return std::unexpected(error);
    }
    auto built =
        build_mix(rendering.jump.target, rendering.jump.skip, rendering.jump.tempo, *result);
    if (!built) {
        next_ = std::monostate{};
        song_.end_seconds.reset();
        if (shared_) shared_->set_expects_follower(false);
        return std::unexpected(std::move(built.error()));
    }
    DecidedJump jump = std::move(rendering.jump);
    // The audio side's state goes to the queue the running mix receives from. HandedOver keeps the
    // game thread's side, the new control block, queues and SongState, until the end is reached;
    // until then shared_ and song_ still describe the leaving song.
    followers_->send(std::move(built->state));
    next_ = HandedOver{std::move(*built), std::move(jump)};
    return {};
}

std::expected<void, PlayerError> SongPlayer::finish_jump() {
    if (std::holds_alternative<NoJump>(next_)) {
        if (shared_) shared_->set_expects_follower(false);
        song_.end_seconds.reset();
        // Without a playback, update() only collects and finished() waits just for the mix to end.
        playback_.reset();  // the music is over; the mix plays out what it holds
        next_ = std::monostate{};
        return {};
    }
    if (auto* decided = std::get_if<DecidedWithoutRender>(&next_)) {
        const DecidedJump jump = std::move(decided->jump);
        const Tempo leaving = song_.tempo;
        next_ = std::monostate{};
        auto entered = enter_song_from(jump.target, jump.skip, jump.tempo, nullptr);
        if (entered) fire_transition(jump.transition, leaving);
        return entered;
    }
    auto* handed = std::get_if<HandedOver>(&next_);
    if (!handed) return {};
    // song_ is replaced below, but the transition is rendered at the tempo being left.
    const Tempo leaving = song_.tempo;
    BuiltMix mix = std::move(handed->mix);
    DecidedJump jump = std::move(handed->jump);
    next_ = std::monostate{};
    // Recorded at the switch and not at the hand-over, so mid-song jumps of the leaving song are
    // still checked against its own flags until its end.
    if (!playback_->record_entry(jump.target))
        return std::unexpected(PlayerError::make(PlayerError::Kind::song, jump.target));
    last_song_ = jump.target;
    shared_ = mix.shared;
    // The new block took its master volume when the mix was built; a change made since then went
    // only to the leaving song's block.
    shared_->set_master_volume(master_volume_);
    followers_ = mix.followers;
    stingers_ = mix.stingers;
    song_ = std::move(mix.song);
    apply_bindings();
    fire_transition(jump.transition, leaving);
    return {};
}

// Renders the motif as a single layer on this thread and sends it as a stinger to the target's
// mix. Both callers switch songs first, so stingers_ and shared_ are already the target's and the
// old tempo has to be passed in. A failed or empty render leaves the jump in force without a
// sound.
void SongPlayer::fire_transition(const std::optional<JumpTransition>& transition,
                                 const Tempo& leaving) {
    if (!transition || !stingers_ || !playback_) return;
    const SongProgram& program = *playback_->program;
    Layer layer;
    layer.name = "transition";
    MotifInstance placed;
    placed.motif = transition->motif;
    placed.sound = transition->sound;
    layer.motifs.push_back(std::move(placed));
    const DocumentBank bank(program);
    const ParamValues params;
    LayerRenderContext context{bank,         program.base.value_or(std::filesystem::path()),
                               leaving,      params,
                               nullptr,      nullptr,
                               nullptr,      RenderLimits{},
                               "transition", nullptr};
    auto buffer = render_layer(layer, context);
    if (!buffer || buffer->empty()) return;
    auto stinger = std::make_unique<Stinger>();
    stinger->buffer = std::make_shared<const std::vector<float>>(std::move(*buffer));
    stinger->start_frame = shared_ ? shared_->position() : 0;
    stingers_->send(std::move(stinger));
}

// Clears what belongs to the running song. Game values, master volume and last_song_ stay for the
// next one.
void SongPlayer::drop_song() {
    if (sink_) sink_->stop();
    sink_.reset();
    shared_.reset();
    followers_.reset();
    stingers_.reset();
    playback_.reset();
    next_ = std::monostate{};
    song_ = SongState{};
}

void SongPlayer::stop() {
    drop_song();
    system_.collect();
}

void SongPlayer::pause() {
    if (sink_) sink_->pause();
}

void SongPlayer::resume() {
    if (sink_) sink_->resume();
}

std::chrono::nanoseconds SongPlayer::position() const {
    if (!shared_) return std::chrono::nanoseconds(0);
    // The frames the sink's converter holds are mixed but not yet heard;
    // after a jump back only those mixed since.
    const std::uint64_t frames = shared_->position();
    // Capping by run() keeps the clock from falling behind the loop start, and capping by frames
    // keeps the subtraction from wrapping below 0. After a loop back to frame 88200 with 100
    // frames mixed since, frames is 88300; a read-ahead of 512 is cut to 100, which gives 2.0 s
    // before the latency is taken off.
    const std::uint64_t ahead = sink_ ? std::min({sink_->read_ahead(), shared_->run(), frames}) : 0;
    const double mixed = static_cast<double>(frames - ahead) / 44100.0;
    return std::max(seconds(mixed) - latency_, std::chrono::nanoseconds(0));
}

void SongPlayer::set_master_volume(float volume) {
    // Kept for mixes built later, which take it as their initial master volume.
    master_volume_ = volume;
    if (shared_) shared_->set_master_volume(volume);
}

// When the song binds its tempo to a parameter, the next update() overwrites this speed.
void SongPlayer::set_speed(float speed) {
    if (sink_) sink_->set_speed(speed);
}

std::optional<std::string> SongPlayer::current_song() const {
    // last_song_ outlives a stop, so the sink decides whether a song is current. It also outlives
    // playback_, which is gone while the last mix plays out.
    if (!sink_) return std::nullopt;
    return last_song_;
}

// No jump is coming once the program is over or the song's end time has
// been dropped (a next song that failed to render).
bool SongPlayer::finished() const {
    // A stopped player has no sink and reports false, as does a song that loops by itself for as
    // long as its mix has not ended.
    return sink_ && (!playback_ || !song_.end_seconds) && (!shared_ || shared_->ended());
}

}  // namespace velorin
