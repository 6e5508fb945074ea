// Runs: launching a song, the run step of lanes and piano play, and the end
// of a run with its results.
#include "game/run/run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <system_error>

#include "audio/mixer/loudness.hpp"
#include "controls/bindings.hpp"
#include "controls/controls.hpp"
#include "game/audio/audio.hpp"
#include "game/chart/build.hpp"
#include "game/import/song_format.hpp"
#include "game/import/song_program.hpp"
#include "game/judge/accuracy.hpp"
#include "game/midi/midi_voices.hpp"
#include "game/piano/backing.hpp"
#include "game/piano/piano_voices.hpp"
#include "game/piano/waiting.hpp"
#include "game/play/autopilot.hpp"
#include "game/play/lanes_step.hpp"
#include "game/play/score_key.hpp"
#include "game/practice/speed.hpp"
#include "game/songs/song_library.hpp"

namespace velorin {
namespace {

// The file's modification time in nanoseconds since 1970; 0 when unknown.
std::int64_t modified_ns(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    // The epoch of file_clock is left to the implementation, so the time is converted to the
    // system clock before it is counted from 1970.
    const auto since_1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
}

// The instrument the keys sound: the one of that name, else the song's own
// sound of that name, else the first instrument.
std::optional<Instrument> key_instrument(const std::vector<Instrument>& list,
                                         const std::string& sound) {
    if (const Instrument* instrument = find(list, sound)) return *instrument;
    if (!sound.empty()) return Instrument{sound, sound, 0.0f};
    if (!list.empty()) return list.front();
    return std::nullopt;
}

}  // namespace

Run::Run(const Config& config, Audio* audio)
    : config_(config), audio_(audio), fall_time_(config.fall_time), lead_in_(config.lead_in) {}

Run::~Run() {
    // The audio outlives the run, so its music has to be stopped here.
    end();
}

// Builds everything in locals first and moves the program and session into the members near the
// end. The order matters: the practice plan is made from unscaled bars, then the speed is applied,
// then the session is built from the scaled chart, and the audio is prepared last. `index` is not
// checked here and must be valid for the library.
bool Run::launch(const SongLibrary& library, std::size_t index, const RunSetup& setup) {
    // Clears the previous run's music failure as well, so one set further down belongs to this
    // launch.
    end();
    const songs::LibrarySong& song = library.songs()[index];
    const SongMode mode = library.mode_of(index);
    Chart chart = chart_for(song.chart, setup.settings.difficulty, config_);

    std::shared_ptr<SongProgram> program;
    // The program is needed for piano notes, for sound and for the bars of a practice choice; a
    // plain lanes run without audio does without it.
    if (mode == SongMode::Piano || audio_ || setup.practice) {
        auto loaded = song_program_of(song.path, setup.onset_cache);
        if (loaded) {
            program = std::make_shared<SongProgram>(std::move(*loaded));
        } else {
            std::fprintf(stderr, "Failed to load %s: %s\n", song.path.string().c_str(),
                         loaded.error().message.c_str());
            // Without audio a failed load is only printed, and the run can still go on from the
            // chart.
            if (audio_) music_failure_ = loaded.error().display();
        }
    }

    // The bars are the song's own, before any change of speed.
    plan_.reset();
    practice_text_.clear();
    if (setup.practice) {
        auto grid = program ? BarGrid::of(*program) : std::unexpected(GameError());
        // When the program or its grid is unavailable, a constant tempo over the chart's length
        // stands in, so that practice choices still have bars to refer to.
        const BarGrid bars = grid ? *grid : BarGrid(Tempo::constant(60.0), 4.0, chart.length);
        if (setup.practice->practising(bars.count())) {
            plan_ = plan_of(*setup.practice, bars);
            practice_text_ = setup.practice->summary(bars.count());
        }
    }
    if (plan_ && plan_->speed != 1.0f) {
        const auto format = SongFormat::of(song.path);
        const bool recording = format && format->kind == SongFormat::Kind::Audio;
        // Program and chart are scaled by the same factor; scaling only one would pull the music
        // and the notes apart.
        if (program) scale_speed(*program, plan_->speed, recording);
        chart = chart_at_speed(std::move(chart), plan_->speed);
    }

    std::optional<Session> session;
    std::optional<PianoChart> piano_notes;
    std::string sound;
    if (mode == SongMode::Piano && program) {
        // The player's choice comes first, then the song's default, and an empty name when there
        // is neither.
        sound = setup.settings.sound.empty() ? song_default(*program).value_or("")
                                             : setup.settings.sound;
        if (find(setup.instruments, sound)) {
            if (auto applied = apply_to_song(*program, sound); !applied)
                std::fprintf(stderr, "Failed to set the piano sound: %s\n",
                             applied.error().message.c_str());
        }
        const KeyboardWidth width =
            setup.midi_keyboard ? KeyboardWidth::WholeRange : KeyboardWidth::Standard;
        auto notes = piano_chart(*program, default_hold_min, width);
        // Starts as an error, carrying the reason when the notes could not be built, and is
        // replaced only when there are notes. One test below then covers both kinds of failure.
        std::expected<PianoPlay, GameError> piano =
            std::unexpected(notes ? GameError() : notes.error());
        if (notes) {
            piano_notes = *notes;
            // The session gets only the first pass of a cut plan, while `piano_notes` keeps the
            // whole chart for apply_plan.
            piano = PianoPlay(cut() ? pass_piano_chart(*notes, *plan_, 0) : *notes, config_);
        }
        if (piano) {
            piano->set_autopilot(setup.autopilot);
            piano->set_keyboard_layout(setup.settings.keyboard_layout);
            session.emplace(std::move(*piano));
        } else {
            std::fprintf(stderr, "Piano mode unavailable, playing lanes: %s\n",
                         piano.error().message.c_str());
            // The run falls back to lanes, so the sound name must not end up in the audio key
            // below.
            sound.clear();
        }
    }
    if (!session) {
        piano_notes.reset();
        session.emplace(Play(cut() ? pass_chart(chart, *plan_, 0) : chart, config_));
    }
    apply_plan(*session, chart, piano_notes ? &*piano_notes : nullptr);

    run_audio_ = false;
    // Asks the session and not `mode`, because a piano song may have fallen back to lanes above.
    const bool piano = session->is_piano();
    if (audio_ && program) {
        const MelodyInBacking melody =
            piano ? setup.settings.melody_in_backing : MelodyInBacking::on;
        // The key names all that shapes the render, including the file's modification time, so an
        // edited song gets a new key. At speed 0.75 the text "|speed 0.75" is added below.
        std::string key = fmt::format("{}|{}|{}|{}|{}", song.path.string(), modified_ns(song.path),
                                      song_mode_name(piano ? SongMode::Piano : SongMode::Lanes),
                                      sound, backing_key(melody));
        // Another speed is another render of the song.
        if (plan_ && plan_->speed != 1.0f) key += fmt::format("|speed {}", plan_->speed);
        // Only the backing chosen is rendered, and only when its key is new.
        // A backing plays at the level of the song as written.
        std::shared_ptr<const SongProgram> written;
        // The copy is taken before shape_backing runs, so that it still holds the unshaped
        // program. With the melody left on, no copy is made and null is passed.
        if (melody != MelodyInBacking::on) written = std::make_shared<const SongProgram>(*program);
        shape_backing(*program, melody);
        audio_->prepare(key, program, 0.0f, std::move(written));
        run_audio_ = true;
        if (piano) {
            auto sounds = merged_sounds(*program);
            const auto instrument = key_instrument(setup.instruments, sound);
            if (sounds && instrument) {
                // The bank is made first because both sets of voices are built on it, and it is
                // given a plain pointer to the program. `program_` takes over the shared pointer
                // below and keeps the program alive for it.
                piano_bank_ = std::make_unique<PianoSoundBank>(std::move(*sounds), program.get());
                piano_voices_ = std::make_unique<PianoVoices>(audio_->system(), *piano_bank_,
                                                              *instrument, session->piano()->base(),
                                                              loudness(setup.settings.volume));
                midi_voices_ = std::make_unique<MidiVoices>(
                    audio_->system(), *piano_bank_, *instrument, loudness(setup.settings.volume));
            } else if (!sounds) {
                std::fprintf(stderr, "Piano sounds failed to load: %s\n",
                             sounds.error().message.c_str());
            }
        }
    }

    program_ = std::move(program);
    session_ = std::move(session);
    effects_ = Effects{};
    fall_time_ = setup.settings.note_speed > 0 ? setup.settings.note_speed : config_.fall_time;
    lead_in_ = std::max(config_.lead_in, fall_time_);
    clock_ = SongClock::start(lead_in_);
    // A part of the song starts its lead-in before its first bar.
    if (plan_) clock_.clock += plan_->from_seconds;
    failed_ = false;
    // Waiting for keys applies only to a piano session; a lanes run ignores the setting.
    practice_ = piano && setup.settings.wait_for_keys;
    // Earlier results are dropped only here, since `end` leaves them for the results screen.
    results_.reset();
    song_ = index;
    loading_timer_ = 0;
    loading_progress_ = 0;
    count_in_ = 0;
    return run_audio_;
}

// The session's piano is stopped while its voices still exist; the voice pointer it receives is
// null when the run sounds no keys.
void Run::stop_piano() {
    if (session_) {
        if (PianoPlay* piano = session_->piano()) piano->stop(piano_voices_.get());
    }
    if (piano_voices_) piano_voices_->silence();
    if (midi_voices_) midi_voices_->silence();
}

void Run::stop_sound() {
    stop_piano();
    if (audio_) audio_->stop();
}

// Tears down in reverse order of use: the voices go before the bank they were built on, and the
// bank before the program it was given a pointer to. The plan, the song index and the results are
// left as they are.
void Run::end() {
    stop_piano();
    if (audio_) audio_->stop();
    midi_voices_.reset();
    piano_voices_.reset();
    piano_bank_.reset();
    session_.reset();
    program_.reset();
    run_audio_ = false;
    music_failure_.reset();
    effects_.held = {};
}

bool Run::step_loading() {
    loading_timer_ += static_cast<float>(step_seconds);
    // A run without prepared sound has nothing to wait for. When `run_audio_` is set, `audio_` is
    // not null, so the call below needs no check.
    if (!run_audio_) return true;
    const bool ready = audio_->ready();
    loading_progress_ = ready ? 1.0f : 0.0f;
    return ready;
}

// Order within a step: count-in, loop upkeep, start of the music, clock, then judging at the new
// time. False means only that the run is not over; when the music fails, the reason is left in
// `music_failure_` for the owner to find.
bool Run::step(Controls& controls, const Bindings& bindings, float note_offset_ms, bool autopilot) {
    if (!session_) return false;
    if (count_in_ > 0) {
        // Steps are 1/60 s; the tolerance keeps the count from ending a step late.
        count_in_ -= static_cast<float>(step_seconds);
        if (count_in_ <= 1e-4f) {
            count_in_ = 0;
            if (audio_) audio_->resume();
        }
        return false;
    }
    if (plan_ && plan_->loop) {
        if (auto looped = step_loop(note_offset_ms); !looped) {
            music_failure_ = looped.error().display();
            return false;
        }
    }
    if (clock_.tick(run_audio_, lead_in_)) {
        const std::optional<float> from =
            plan_ ? std::optional(static_cast<float>(plan_->from_beat)) : std::nullopt;
        if (auto started = audio_->start(music_hold(note_offset_ms), from); !started) {
            music_failure_ = started.error().display();
            return false;
        }
    }
    // Stays empty while no music is playing, and the clock then advances without a position from
    // the audio.
    std::optional<double> position;
    if (run_audio_ && audio_->playing()) {
        position = audio_->position(0.0f);
        // A loop's later passes play the same music later in the run.
        if (plan_ && *position > 0) *position += plan_->pass_offset(pass_);
    }
    clock_.advance(position, note_offset_ms);
    if (!session_->is_piano()) return step_lanes_run(controls, bindings, autopilot);
    if (practice_) {
        // The clock is held before the piano is judged, so that this step's judging sees the held
        // time.
        if (const auto at = waiting_at(session_->piano()->judge())) clock_.hold_at(*at);
    }
    const bool over = step_piano_run();
    // Keys pressed in this step let the music go on at once.
    if (practice_ && run_audio_) {
        if (const auto hold = music_hold(note_offset_ms)) {
            audio_->hold_at(*hold);
        } else {
            audio_->release_hold();
        }
    }
    return over;
}

// The result is in the music's own time, so the pass offset is taken off. A note waited for at 12
// s with a 50 ms offset gives 12.05 s, or 4.05 s in a pass that starts 8 s later. When the plan's
// end applies too, the earlier of the two wins.
std::optional<float> Run::music_hold(float note_offset_ms) const {
    std::optional<float> hold;
    // A part of the song stops at the end of its last bar.
    if (cut()) hold = static_cast<float>(plan_->to_seconds);
    if (!practice_ || !session_ || !session_->piano()) return hold;
    const auto at = waiting_at(session_->piano()->judge());
    if (!at) return hold;
    const float waiting = static_cast<float>(*at + note_offset_ms / 1000.0f -
                                             (plan_ ? plan_->pass_offset(pass_) : 0));
    return hold ? std::min(*hold, waiting) : waiting;
}

// Autopilot supplies the presses itself with zero lag and leaves the held lanes as they were;
// otherwise each lane's press, lag and held state come from the controls.
bool Run::step_lanes_run(Controls& controls, const Bindings& bindings, bool autopilot) {
    Play& play = *session_->lanes();
    const float now = clock_.now();
    std::array<bool, 4> pressed{};
    std::array<float, 4> lags{};
    if (autopilot) {
        pressed = autopilot_lanes(play, now);
    } else {
        for (int lane = 0; lane < lane_count; ++lane) {
            const ButtonState state = controls.button(bindings, Action::of_lane(lane));
            pressed[lane] = state.pressed;
            lags[lane] = state.press_lag;
            effects_.held[lane] = state.down;
        }
    }
    const LaneStep step = step_lanes(play, pressed, now, lags);
    for (const Judged& hit : step.hits) effects_.burst(hit.lane, hit.grade, hit.error);
    // Misses come after the hits because each burst replaces the popup: a miss in the same step as
    // a hit is the one shown. They pass no error, as there was no press to measure.
    for (const Judged& miss : step.misses) effects_.burst(miss.lane, miss.grade);
    effects_.update(static_cast<float>(step_seconds));
    // No fail plays on at any health, to the end.
    const bool no_fail = plan_ && plan_->no_fail;
    if (step.failed && !no_fail) failed_ = true;
    return failed_ || play.finished(now);
}

// The judge is updated first and the voices advance after it, so changes made to the voices in
// this step are already in place. Empty health ends the run unless it waits for the keys or the
// plan forbids failing.
bool Run::step_piano_run() {
    PianoPlay& piano = *session_->piano();
    piano.update(clock_.now(), static_cast<float>(step_seconds), piano_voices_.get());
    if (piano_voices_) piano_voices_->advance(static_cast<float>(step_seconds));
    if (midi_voices_) midi_voices_->advance(static_cast<float>(step_seconds));
    if (!practice_ && !(plan_ && plan_->no_fail) && piano.judge().health() <= 0) {
        failed_ = true;
        return true;
    }
    return piano.finished();
}

bool Run::play_out_now() {
    if (!session_) return false;
    // A time later than any note lets the usual judging code settle everything that is left.
    constexpr float past_every_note = std::numeric_limits<float>::max();
    if (Play* play = session_->lanes()) {
        play->advance(past_every_note);
    } else if (PianoPlay* piano = session_->piano()) {
        piano->stop(piano_voices_.get());
        // The voices were stopped just above, and null is passed here so that playing out the
        // remaining notes makes no sound. Zero elapsed time goes with it.
        piano->update(past_every_note, 0.0f, nullptr);
    }
    return true;
}

// The sound is dealt with first, even when there turns out to be no run to record. The session is
// kept, so its figures remain readable until `end` or the next launch.
bool Run::finish(SongLibrary& library, const std::optional<SaveDir>& save_dir) {
    stop_piano();
    // A failed run's music fades out at once; a finished run's plays on
    // under the results.
    if (audio_) {
        // A part of the song ends with its last bar.
        if (failed_ || cut()) {
            audio_->stop();
        } else {
            audio_->play_out();
        }
    }
    if (!session_ || !song_) return false;
    const songs::LibrarySong& song = library.songs()[*song_];
    Results results;
    results.title = song.chart.title;
    results.counts = session_->counts();
    results.score = session_->score();
    results.max_combo = session_->max_combo();
    results.failed = failed_;
    results.rank = session_->rank();
    results.accuracy = shown_accuracy(results.counts);
    results.timing = summarise(session_->hits().all());
    results.practice = practising();
    results.practice_text = practice_text_;
    results.loops = loop_pass();
    // Failed and practice runs never reach the score store, so their `new_best` keeps its default
    // of false.
    if (!failed_ && !practising()) {
        Scores& scores = library.scores();
        const std::string key = score_key(song.file_name, session_->is_piano());
        results.new_best = scores.record(key, results.score);
        // The accuracy of a new best is saved beside it, in a file of its own.
        if (results.new_best && results.accuracy)
            library.accuracies().record(key, results.score, *results.accuracy);
        // Without a save directory the new best is recorded in the library's scores but not
        // written out.
        if (results.new_best && save_dir) {
            save_dir->save_scores(scores);
            save_dir->save_accuracies(library.accuracies());
        }
    }
    results_ = std::move(results);
    return true;
}

// Pausing during a count-in cancels it, and the next `resume` counts in from the full length
// again. The piano is suspended and not stopped, since its holds are to be taken up again.
void Run::pause() {
    if (audio_) audio_->pause();
    count_in_ = 0;
    if (session_) {
        if (PianoPlay* piano = session_->piano()) piano->suspend(piano_voices_.get());
    }
    if (piano_voices_) piano_voices_->silence();
    if (midi_voices_) midi_voices_->silence();
}

// With a run present this only sets the counter; `step` resumes the audio once it has run down.
// Without one there is nothing to count in for, so the audio resumes at once.
void Run::resume() {
    if (!session_) {
        if (audio_) audio_->resume();
        return;
    }
    count_in_ = count_in_seconds;
}

void Run::set_fall_time(float seconds) {
    // Zero and negative values are ignored. `lead_in_` keeps the length chosen at launch.
    if (seconds > 0) fall_time_ = seconds;
}

// False for a lanes run or no run at all, which tells the caller that the key was not used here.
bool Run::key(Key key, bool pressed, float lag) {
    if (!session_) return false;
    PianoPlay* piano = session_->piano();
    return piano && piano->key(key_name(key), pressed, lag);
}

// Only makes sound; the same event is judged separately through `judge_midi`.
void Run::sound_midi(const MidiEvent& event) {
    if (midi_voices_ && session_ && session_->is_piano()) midi_voices_->play(event);
}

void Run::judge_midi(const MidiEvent& event, float lag) {
    // The pedal has no pitch to judge. Of the other kinds, NoteOn counts as a press and anything
    // else as a release.
    if (!session_ || event.kind == MidiKind::Pedal) return;
    if (PianoPlay* piano = session_->piano())
        piano->pitch_key(midi_pitch(event.note), event.kind == MidiKind::NoteOn, lag);
}

void Run::release_all() {
    effects_.held = {};
    if (session_) {
        if (PianoPlay* piano = session_->piano()) piano->release_all();
    }
}

// Goes through the same loudness conversion as at launch, so a setting sounds alike whether chosen
// before or during a run.
void Run::set_volume(float volume) {
    if (piano_voices_) piano_voices_->set_gain(loudness(volume));
    if (midi_voices_) midi_voices_->set_gain(loudness(volume));
}

}  // namespace velorin
