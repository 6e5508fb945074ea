/*
 * Plays the songs of a program and readies each follower before it is needed. Entering a song
 * builds a mix from its rendered layers, appends it to a new sink and starts renders of targets
 * already known. Each update applies the parameter bindings and moves the jumps on: a target is
 * rendered on the pool, its mix is sent to the playing one through the follower queue, and the
 * player's own state moves over once the follower has taken over. next_ and mid_ hold how far the
 * end-of-song jump and the mid-song jump have come.
 */
#include "audio/player/song_player.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // Written as a negation so that a NaN skip is refused too. A skip equal to the length is
    // refused because the loop would be empty.
    if (!(skip < length)) return std::nullopt;
    return std::max(skip, 0.0f);
}

std::chrono::nanoseconds seconds(double value) {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(value * 1e9)));
}

double seconds_of(std::chrono::nanoseconds value) {
    return std::chrono::duration<double>(value).count();
}

// The buffers of a render that has arrived and succeeded; none otherwise.
const RenderedSong* rendered_if_ready(const std::shared_ptr<const SongRender>& render) {
    // The check comes first because result() would block until the render has arrived.
    if (!render || !render->is_ready()) return nullptr;
    const auto& result = render->result();
    return result ? &*result : nullptr;
}

}  // namespace

SongPlayer::SongPlayer(SoundSystem& system) : system_(system) {}

SongPlayer::~SongPlayer() {
    stop();
}

SongRender SongPlayer::prepare_at(std::shared_ptr<const SongProgram> program, float start_beat,
                                  std::shared_ptr<const SongProgram> level_from) {
    system_.prepare_sink();  // ready when the song starts
    // Built before the program is moved into the render, because the entry name is read from it.
    SongRenderRequest request = request_for(program->entry, std::nullopt);
    request.level_program = std::move(level_from);
    return SongRender::start(renders_, std::move(program), std::move(request), start_beat);
}

SongRenderRequest SongPlayer::request_for(const std::string& song,
                                          std::optional<float> tempo) const {
    SongRenderRequest request;
    request.song = song;
    request.tempo_override = tempo;
    request.game_values = game_values_;
    request.skip_switch = skip_switch_;
    request.level = levelling_;
    return request;
}

// Falls back on the defaults in song_, so song_ must already be the new song when apply_bindings
// runs after a change.
float SongPlayer::parameter(std::string_view name) const {
    if (auto found = game_values_.find(name); found != game_values_.end()) return found->second;
    if (auto found = song_.defaults.find(name); found != song_.defaults.end()) return found->second;
    return 0.0f;
}

// Makes the mix state for the audio side and the matching state for the player without changing a
// member, so a follower can be built while the current song plays on. playback_ must be set.
std::expected<SongPlayer::BuiltMix, PlayerError> SongPlayer::build_mix(
    const std::string& name, float start_beat, const RenderedSong& rendered,
    std::optional<std::uint64_t> take_over_frame) const {
    const SongProgram& program = *playback_->program;
    const Song* song = program.resolve_song(name);
    if (!song) return std::unexpected(PlayerError::make(PlayerError::Kind::song, name));
    BuiltMix built;
    SongState& state = built.song;
    state.tempo = rendered.tempo;
    state.length = rendered.length;
    state.defaults = ParamValues(song->params.begin(), song->params.end());
    state.tempo_binding = song->tempo_binding;

    MixSetup setup;
    setup.layers = mixer_layers(rendered, &setup.controls);
    if (rendered.level) setup.level = rendered.level->curve;
    // Only layers with a buffer get a mix index: with three layers and no buffer for the second,
    // the third is bound to index 1.
    for (std::size_t i = 0, mix = 0; i < rendered.layers.size(); ++i) {
        if (!rendered.buffers[i]) continue;
        const Layer& layer = *rendered.layers[i];
        LayerBinding binding;
        binding.mix_index = mix++;
        // Only a bound volume is recorded; a fixed one leaves the binding empty, and
        // apply_bindings then does not touch it.
        if (const auto* volume = std::get_if<VolumeBinding>(&layer.volume))
            binding.volume = *volume;
        if (const auto* pan = std::get_if<PanBinding>(&layer.pan)) binding.pan = *pan;
        binding.cutoff = layer.cutoff;
        state.bindings.push_back(std::move(binding));
    }
    const auto loop = self_loop_beat(*song, name, rendered.length);
    const std::uint64_t end_frame = frame_at(rendered.tempo.seconds_at(rendered.length));
    // A self-looping song gets no end time, which is what keeps run_jumps from making an
    // end-of-song decision for it. Otherwise the follower is due at the end frame: 16 beats at a
    // steady 120 bpm last 8 s, which is frame 352800.
    if (loop) {
        setup.self_loop = std::pair{frame_at(rendered.tempo.seconds_at(*loop)), end_frame};
    } else {
        setup.follower_frame = end_frame;
        state.end_seconds = rendered.tempo.seconds_at(rendered.length);
    }
    setup.start_frame = frame_at(rendered.tempo.seconds_at(start_beat));
    // Given for the follower of a mid-song jump only; the other callers leave it empty.
    setup.take_over_frame = take_over_frame;
    built.shared = std::make_shared<SharedMix>(setup.controls, master_volume_);
    // Kept alive past its layers only while a next song may come.
    built.shared->set_expects_follower(!loop && !song->jumps.empty());
    // Each mix has queues of its own. When the player moves to a follower it must take these over
    // too, or later sends would go to the mix it has left.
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
    // Keeps a render made here alive for as long as prepared points at it.
    std::optional<RenderedSong> own;
    if (!prepared) {
        // Blocks the caller for the whole render. A song already playing goes on meanwhile, since
        // its sink is stopped only after the new mix is built.
        auto rendered = render_song(*playback_->program, request_for(name, tempo));
        if (!rendered) return std::unexpected(std::move(rendered.error()));
        own = std::move(*rendered);
        prepared = &*own;
    }
    auto built = build_mix(name, start_beat, *prepared);
    if (!built) return std::unexpected(std::move(built.error()));

    if (sink_) sink_->stop();
    sink_.reset();
    next_ = std::monostate{};
    mid_ = std::monostate{};
    auto sink = system_.create_sink();
    if (!sink) {
        drop_song();
        return std::unexpected(PlayerError::make(PlayerError::Kind::sink));
    }
    sink_ = std::move(sink);
    shared_ = built->shared;
    // Set before the mix is appended, so that it cannot run past the hold. The exchange uses the
    // hold up, and later songs start without it.
    if (entry_hold_) shared_->set_hold(*std::exchange(entry_hold_, std::nullopt));
    followers_ = built->followers;
    stingers_ = built->stingers;
    song_ = std::move(built->song);
    sink_->append(std::make_unique<MasterMix>(std::move(built->state), &system_.spent()));
    apply_bindings();
    // Comes before foresee_next_song, so that a next song with the same target and tempo finds its
    // render in ahead_ instead of starting a second one.
    render_ahead();
    foresee_next_song();
    return {};
}

std::shared_ptr<const SongRender> SongPlayer::render_of(const std::string& song,
                                                        std::optional<float> tempo,
                                                        float start_beat) {
    for (const AheadRender& ahead : ahead_) {
        // The start beat is not compared, because it does not enter the render request: build_mix
        // applies it to the finished buffers.
        if (ahead.song == song && ahead.tempo == tempo) return ahead.render;
    }
    return std::make_shared<const SongRender>(
        SongRender::start(renders_, playback_->program, request_for(song, tempo), start_beat));
}

// The targets of the current song's mid-song jumps, each song and tempo once;
// renders of the song left that are still wanted are kept.
void SongPlayer::render_ahead() {
    // Renders not picked up again below go when this list does, which cancels those still
    // unfinished unless next_ or mid_ shares them.
    std::vector<AheadRender> left = std::move(ahead_);
    ahead_.clear();
    const SongProgram& program = *playback_->program;
    const Song* song = program.resolve_song(playback_->song);
    if (!song) return;
    for (const JumpAt& timed : song->timed_jumps) {
        const auto trigger = timed.at.beat_in(song->markers);
        if (!trigger || !program.resolve_song(timed.jump.target)) continue;
        // Worked out at the trigger beat just as take_mid_jump does it, because run_jumps finds
        // the render by comparing the tempos for equality.
        const auto tempo = jump_tempo(timed.jump.tempo, song_.tempo, *trigger);
        const auto same = [&](const AheadRender& ahead) {
            return ahead.song == timed.jump.target && ahead.tempo == tempo;
        };
        if (std::any_of(ahead_.begin(), ahead_.end(), same)) continue;
        std::shared_ptr<const SongRender> render;
        if (auto kept = std::find_if(left.begin(), left.end(), same); kept != left.end()) {
            render = kept->render;
        } else {
            render = std::make_shared<const SongRender>(SongRender::start(
                renders_, playback_->program, request_for(timed.jump.target, tempo),
                timed.jump.skip.value_or(0.0f)));
        }
        ahead_.push_back(AheadRender{timed.jump.target, tempo, std::move(render)});
    }
}

bool SongPlayer::renders_ahead_ready() const {
    // A missing render counts as ready, as there is nothing to wait for.
    const auto ready = [](const std::shared_ptr<const SongRender>& render) {
        return !render || render->is_ready();
    };
    if (!std::all_of(ahead_.begin(), ahead_.end(),
                     [&](const AheadRender& ahead) { return ready(ahead.render); }))
        return false;
    if (const auto* rendering = std::get_if<Rendering>(&next_)) return ready(rendering->render);
    return true;
}

std::expected<void, PlayerError> SongPlayer::play_prepared(const SongRender& render,
                                                           std::optional<double> hold_seconds,
                                                           std::optional<float> start_beat) {
    stop();
    if (hold_seconds) entry_hold_ = frame_at(std::max(*hold_seconds, 0.0));
    latency_ = system_.output_latency();
    playback_.emplace();
    playback_->program = render.program();
    // Waits here if the render is still queued or running.
    const auto& result = render.result();
    // A render that delivered no buffers is tried again here.
    auto entered = enter_song_from(render.song(), start_beat.value_or(render.start_beat()),
                                   std::nullopt, result ? &*result : nullptr);
    // Entering can fail before the hold is used; cleared here, it cannot reach a later song.
    entry_hold_.reset();
    if (!entered) drop_song();
    return entered;
}

void SongPlayer::apply_bindings() {
    if (!shared_) return;
    for (const LayerBinding& binding : song_.bindings) {
        // A parameter of 0.5 with a scale of 0.8 gives a volume of 0.4; a negative product becomes
        // silence.
        if (binding.volume) {
            shared_->set_layer_volume(
                binding.mix_index,
                std::max(parameter(binding.volume->param) * binding.volume->scale, 0.0f));
        }
        // A layer without a cutoff above 0 in the mix is left alone. The floor of 1 keeps a bound
        // cutoff out of the range this test skips.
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
        // Written on every update, so in a song with a tempo binding it replaces whatever
        // set_speed asked for.
        sink_->set_speed(
            std::max(parameter(song_.tempo_binding->param) * song_.tempo_binding->scale, 0.0f));
    }
}

std::expected<void, PlayerError> SongPlayer::update() {
    // Comes before the early return, so that it also runs when nothing plays.
    system_.collect();
    if (!sink_ || !playback_) return {};
    apply_bindings();
    return run_jumps();
}

std::expected<void, PlayerError> SongPlayer::run_jumps() {
    const double clock = seconds_of(position());
    // While a mid-song jump is under way nothing else is decided, neither further mid-song jumps
    // nor the song's end.
    if (!std::holds_alternative<std::monostate>(mid_)) return run_mid_jump(clock);
    // Mid-song jumps before the song's end are decided while the mix is
    // still short of their beat, so that their follower is there in time;
    // later ones fire when the clock reaches them.
    const std::uint64_t lead = frame_at(decide_ahead_seconds + 2.0 * seconds_of(latency_));
    const double mixed = static_cast<double>(shared_->position() + lead) / 44100.0;
    if (auto jump =
            playback_->take_mid_jump(song_.tempo.beat_at(clock), song_.tempo.beat_at(mixed),
                                     song_.length, song_.tempo, game_values_, song_.defaults)) {
        MidDecided decided;
        decided.take_over_frame = frame_at(song_.tempo.seconds_at(jump->trigger));
        // Only a trigger inside the song can be met to the frame by a follower; a later one is
        // entered on a new sink.
        decided.exact = jump->trigger < song_.length;
        // Without a match the render stays null, and enter_mid_target then renders the song on the
        // spot.
        for (const AheadRender& ahead : ahead_) {
            if (ahead.song == jump->jump.target && ahead.tempo == jump->jump.tempo)
                decided.render = ahead.render;
        }
        decided.jump = std::move(*jump);
        mid_ = std::move(decided);
        return run_mid_jump(clock);
    }
    // Without an end time there is nothing to decide: the song loops by itself, or its next song
    // failed to render.
    if (!song_.end_seconds) return {};
    const double end = *song_.end_seconds;
    // The clock trails the mix by the output latency; a mix that has ended
    // has reached its end too, and so has one whose follower took over at the
    // end frame (its counter stops there, a latency short of the end).
    const bool over =
        clock >= end || (shared_ && (shared_->ended() || shared_->position() >= frame_at(end)));
    const bool look_ahead = over || clock + look_ahead_seconds >= end;
    // Tried again on each update, because a mid-song chance jump taken in the meantime can make
    // the outcome certain.
    if (std::holds_alternative<std::monostate>(next_) && !look_ahead) foresee_next_song();
    if (auto* rendering = std::get_if<Rendering>(&next_);
        rendering && !rendering->decided && look_ahead) {
        // The decision foreseen is taken now, when it always was: it counts
        // this play and draws as it would have without the foresight.
        auto jump = playback_->decide_jump(song_.tempo, song_.length, game_values_, song_.defaults);
        // Target and tempo are all the render depends on, so it is kept even if the skip or the
        // transition differs; the decided jump replaces the foreseen one. Any other outcome starts
        // afresh.
        if (jump && jump->target == rendering->jump.target &&
            jump->tempo == rendering->jump.tempo) {
            rendering->jump = std::move(*jump);
            rendering->decided = true;
        } else {
            start_next_song(std::move(jump));
        }
    }
    // Reached when nothing was foreseen. start_next_song always leaves next_ filled, so the play
    // is not counted twice.
    if (std::holds_alternative<std::monostate>(next_) && look_ahead) {
        if (auto prepared = prepare_next_song(); !prepared) return prepared;
    }
    if (auto* rendering = std::get_if<Rendering>(&next_); rendering && rendering->decided) {
        // Before the end this only polls; once the song is over it blocks until the render has
        // arrived.
        if (auto received = receive_next_song(over); !received) return received;
    }
    if (over) return finish_jump();
    return {};
}

// Starts the next song's render at once when the end-of-song decision is
// already certain.
void SongPlayer::foresee_next_song() {
    if (!followers_ || !song_.end_seconds || !std::holds_alternative<std::monostate>(next_)) return;
    const auto foreseen = playback_->foresee_jump(song_.tempo, song_.length);
    // Being certain that no jump comes starts nothing either. next_ stays empty, so that
    // decide_jump still runs and counts the play.
    if (!foreseen || !foreseen->jump) return;
    DecidedJump jump = std::move(*foreseen->jump);
    auto render = render_of(jump.target, jump.tempo, jump.skip);
    // The false marks the jump as foreseen only: its count and its draws are still due in
    // run_jumps.
    next_ = Rendering{std::move(render), std::move(jump), false};
}

std::expected<void, PlayerError> SongPlayer::run_mid_jump(double clock) {
    if (auto* decided = std::get_if<MidDecided>(&mid_)) {
        if (const RenderedSong* rendered = rendered_if_ready(decided->render);
            rendered && decided->exact) {
            auto built = build_mix(decided->jump.jump.target, decided->jump.jump.skip, *rendered,
                                   decided->take_over_frame);
            if (!built) {
                mid_ = std::monostate{};
                return std::unexpected(std::move(built.error()));
            }
            // Only the mix state goes to the audio side. The shared controls, the queues and the
            // song state stay in built, for finish_mid_jump to adopt.
            followers_->send(std::move(built->state));
            mid_ = MidHandedOver{std::move(*built), std::move(decided->jump),
                                 std::move(decided->render)};
        } else if (song_.tempo.beat_at(clock) >= decided->jump.trigger) {
            // Not rendered in time: entered here, as a jump without a
            // render ahead would be.
            const DecidedMidJump jump = std::move(decided->jump);
            const auto render = std::move(decided->render);
            return enter_mid_target(jump, render);
        } else {
            return {};
        }
    }
    // Only a jump already handed over gets this far; each other branch above has returned.
    auto& handed = std::get<MidHandedOver>(mid_);
    const SharedMix& follower = *handed.mix.shared;
    // Frames mixed by the follower show that it has taken over. One that has already ended counts
    // too, as it may have run out between two updates.
    if (follower.run() > 0 || follower.ended()) return finish_mid_jump();
    // Sent too late: the mix has ended, or the song's end follower took over first.
    const auto* next = std::get_if<HandedOver>(&next_);
    if (shared_->ended() || (next && (next->mix.shared->run() > 0 || next->mix.shared->ended()))) {
        const DecidedMidJump jump = std::move(handed.jump);
        const auto render = std::move(handed.render);
        return enter_mid_target(jump, render);
    }
    return {};
}

// Enters a mid-song jump's target on a new sink, with its render ahead when
// it has one (waiting for it) or rendered here.
std::expected<void, PlayerError> SongPlayer::enter_mid_target(
    const DecidedMidJump& jump, const std::shared_ptr<const SongRender>& render) {
    mid_ = std::monostate{};
    const RenderedSong* prepared = nullptr;
    if (render) {
        const auto& result = render->result();
        // A failed render leaves prepared null, so enter_song_from tries it once more on this
        // thread.
        if (result) prepared = &*result;
    }
    // The transition of a mid-song jump does not sound.
    return enter_song_from(jump.jump.target, jump.jump.skip, jump.jump.tempo, prepared);
}

// The follower of a mid-song jump plays: the player moves to it.
std::expected<void, PlayerError> SongPlayer::finish_mid_jump() {
    // Moved out whole before mid_ is cleared, since the rest of the method works from it.
    MidHandedOver handed = std::move(std::get<MidHandedOver>(mid_));
    mid_ = std::monostate{};
    // Whatever was readied for the song's end goes; a follower of it that
    // was sent has been replaced in the mix.
    next_ = std::monostate{};
    const std::string& target = handed.jump.jump.target;
    // Must come before render_ahead and foresee_next_song, which read the current song and its
    // taken flags from playback_.
    if (!playback_->record_entry(target))
        return std::unexpected(PlayerError::make(PlayerError::Kind::song, target));
    last_song_ = target;
    shared_ = handed.mix.shared;
    // The follower was built with the volume of that moment, and set_master_volume has since
    // reached only the mix then playing.
    shared_->set_master_volume(master_volume_);
    followers_ = handed.mix.followers;
    stingers_ = handed.mix.stingers;
    song_ = std::move(handed.mix.song);
    apply_bindings();
    render_ahead();
    foresee_next_song();
    return {};
}

std::expected<void, PlayerError> SongPlayer::prepare_next_song() {
    start_next_song(
        playback_->decide_jump(song_.tempo, song_.length, game_values_, song_.defaults));
    return {};
}

void SongPlayer::start_next_song(std::optional<DecidedJump> jump) {
    if (!jump) {
        // NoJump is a decision already taken, unlike the empty state; it keeps run_jumps from
        // asking decide_jump again before the song is over.
        next_ = NoJump{};
        return;
    }
    if (!followers_) {
        // Without a queue to send a follower to, the target is rendered and entered on a new sink
        // when the song is over.
        next_ = DecidedWithoutRender{std::move(*jump)};
        return;
    }
    auto render = render_of(jump->target, jump->tempo, jump->skip);
    next_ = Rendering{std::move(render), std::move(*jump), true};
}

std::expected<void, PlayerError> SongPlayer::receive_next_song(bool wait) {
    Rendering& rendering = std::get<Rendering>(next_);
    // next_ stays as it is, so the next update polls the same render again.
    if (!wait && !rendering.render->is_ready()) return {};
    const auto& result = rendering.render->result();
    if (!result) {
        // The jump is abandoned: the song ends as it is.
        const PlayerError error = result.error();
        // The error was copied first, because this may release the last owner of the render that
        // holds it.
        next_ = std::monostate{};
        // Without an end time run_jumps stops asking for a next song, and finished() can turn true
        // once the mix has ended.
        song_.end_seconds.reset();
        if (shared_) shared_->set_expects_follower(false);
        return std::unexpected(error);
    }
    auto built = build_mix(rendering.jump.target, rendering.jump.skip, *result);
    if (!built) {
        next_ = std::monostate{};
        song_.end_seconds.reset();
        if (shared_) shared_->set_expects_follower(false);
        return std::unexpected(std::move(built.error()));
    }
    // Taken out before next_ is assigned, because rendering refers to what next_ holds.
    DecidedJump jump = std::move(rendering.jump);
    followers_->send(std::move(built->state));
    next_ = HandedOver{std::move(*built), std::move(jump)};
    return {};
}

std::expected<void, PlayerError> SongPlayer::finish_jump() {
    if (std::holds_alternative<NoJump>(next_)) {
        if (shared_) shared_->set_expects_follower(false);
        song_.end_seconds.reset();
        // The sink and the shared controls are kept, so position and volume go on working while
        // update no longer does anything for the song.
        playback_.reset();  // the music is over; the mix plays out what it holds
        next_ = std::monostate{};
        ahead_.clear();
        return {};
    }
    if (auto* decided = std::get_if<DecidedWithoutRender>(&next_)) {
        const DecidedJump jump = std::move(decided->jump);
        // Copied because entering replaces song_, while the transition is rendered at the tempo of
        // the song being left.
        const Tempo leaving = song_.tempo;
        next_ = std::monostate{};
        auto entered = enter_song_from(jump.target, jump.skip, jump.tempo, nullptr);
        if (entered) fire_transition(jump.transition, leaving);
        return entered;
    }
    auto* handed = std::get_if<HandedOver>(&next_);
    if (!handed) return {};
    const Tempo leaving = song_.tempo;
    // Both are taken out before next_ is cleared, which destroys what handed points to.
    BuiltMix mix = std::move(handed->mix);
    DecidedJump jump = std::move(handed->jump);
    next_ = std::monostate{};
    if (!playback_->record_entry(jump.target))
        return std::unexpected(PlayerError::make(PlayerError::Kind::song, jump.target));
    last_song_ = jump.target;
    shared_ = mix.shared;
    shared_->set_master_volume(master_volume_);
    followers_ = mix.followers;
    stingers_ = mix.stingers;
    song_ = std::move(mix.song);
    apply_bindings();
    render_ahead();
    foresee_next_song();
    // Comes last because the stinger has to go to the queue and the position of the new mix, which
    // are members only by now.
    fire_transition(jump.transition, leaving);
    return {};
}

void SongPlayer::fire_transition(const std::optional<JumpTransition>& transition,
                                 const Tempo& leaving) {
    if (!transition || !stingers_ || !playback_) return;
    const SongProgram& program = *playback_->program;
    Layer layer;
    layer.name = "transition";
    MotifInstance placed;
    placed.motif = transition->motif;
    placed.sound = transition->sound;
    // The transition is rendered as a layer of its own holding a single motif, on the calling
    // thread.
    layer.motifs.push_back(std::move(placed));
    const DocumentBank bank(program);
    // Left empty, so neither game values nor song defaults reach the transition's render.
    const ParamValues params;
    LayerRenderContext context{bank,         program.base.value_or(std::filesystem::path()),
                               leaving,      params,
                               nullptr,      nullptr,
                               nullptr,      RenderLimits{},
                               "transition", nullptr};
    auto buffer = render_layer(layer, context);
    // A transition that cannot be rendered is left out without an error; the jump itself stands.
    if (!buffer || buffer->empty()) return;
    auto stinger = std::make_unique<Stinger>();
    stinger->buffer = std::make_shared<const std::vector<float>>(std::move(*buffer));
    // Starts at the frame the new mix has reached, not at its beginning, as it may have run for a
    // while already.
    stinger->start_frame = shared_ ? shared_->position() : 0;
    stingers_->send(std::move(stinger));
}

// Brings the player back to having no song. The master volume, the game values and last_song_ are
// kept.
void SongPlayer::drop_song() {
    if (sink_) sink_->stop();
    sink_.reset();
    shared_.reset();
    followers_.reset();
    stingers_.reset();
    playback_.reset();
    next_ = std::monostate{};
    mid_ = std::monostate{};
    ahead_.clear();
    song_ = SongState{};
}

bool SongPlayer::ends_by_itself() const {
    if (!playback_) return true;
    if (!song_.end_seconds) return false;  // it loops by itself
    const Song* song = playback_->program->resolve_song(last_song_);
    // Any jump listed counts, even one whose condition would fail, so such a song is not taken to
    // end by itself.
    return song && song->jumps.empty() && song->timed_jumps.empty();
}

void SongPlayer::play_out(float fade_seconds) {
    // A song that ends by itself is left to play to its end; only one that loops or may jump is
    // faded.
    if (!sink_ || ends_by_itself()) return;
    sink_->stop(fade_seconds);
    sink_.reset();  // so that dropping the song does not cut the fade short
    stop();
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

void SongPlayer::hold_at(double seconds) {
    // A negative time holds at the very start.
    if (shared_) shared_->set_hold(frame_at(std::max(seconds, 0.0)));
}

void SongPlayer::release_hold() {
    if (shared_) shared_->clear_hold();
}

std::chrono::nanoseconds SongPlayer::position() const {
    if (!shared_) return std::chrono::nanoseconds(0);
    // The frames the sink's converter holds are mixed but not yet heard;
    // after a jump back only those mixed since.
    const std::uint64_t frames = shared_->position();
    // At rest at a hold, all that was mixed is heard (or soon will be): the
    // clock stands at the hold.
    if (frames >= shared_->hold()) return seconds(static_cast<double>(frames) / 44100.0);
    // With 44100 frames mixed, 2205 of them read ahead and a longer run, 41895 frames or 0.95 s
    // remain; a latency of 50 ms puts the clock at 0.9 s. Including frames in the minimum keeps
    // the unsigned subtraction from wrapping.
    const std::uint64_t ahead = sink_ ? std::min({sink_->read_ahead(), shared_->run(), frames}) : 0;
    const double mixed = static_cast<double>(frames - ahead) / 44100.0;
    // Just after the start the latency exceeds what has been mixed, and the clock stays at 0.
    return std::max(seconds(mixed) - latency_, std::chrono::nanoseconds(0));
}

void SongPlayer::set_master_volume(float volume) {
    // Stored even when nothing plays, since build_mix gives it to each new mix.
    master_volume_ = volume;
    if (shared_) shared_->set_master_volume(volume);
}

void SongPlayer::set_speed(float speed) {
    if (sink_) sink_->set_speed(speed);
}

std::optional<std::string> SongPlayer::current_song() const {
    // Goes by the sink and not by playback_, so the last song is still named while its mix plays
    // out.
    if (!sink_) return std::nullopt;
    return last_song_;
}

// No jump is coming once the program is over or the song's end time has
// been dropped (a next song that failed to render).
bool SongPlayer::finished() const {
    // A missing end time is not enough, since a self-looping song has none either; the mix must
    // have ended as well.
    return sink_ && (!playback_ || !song_.end_seconds) && (!shared_ || shared_->ended());
}

}  // namespace velorin
