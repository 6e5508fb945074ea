// Runs: launching a song, the run step of lanes and piano play, and the end
// of a run with its results.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <system_error>

#include "audio/mixer/loudness.hpp"
#include "game/chart/build.hpp"
#include "game/import/song_program.hpp"
#include "game/play/autopilot.hpp"
#include "game/play/lanes_step.hpp"
#include "game/play/score_key.hpp"
#include "game/state/game.hpp"

namespace velorin {
namespace {

// The file's modification time in nanoseconds since 1970; 0 when unknown.
std::int64_t modified_ns(const std::filesystem::path& path) {
    // With an error_code the call reports a missing file without throwing an exception, and the
    // caller simply gets 0.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    // The epoch of file_clock differs between platforms, so the time is converted to the system
    // clock before it is counted.
    const auto since_1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
}

// The instrument the keys sound: the one of that name, else the song's own
// sound of that name, else the first instrument.
std::optional<Instrument> key_instrument(const std::vector<Instrument>& list,
                                         const std::string& sound) {
    if (const Instrument* instrument = find(list, sound)) return *instrument;
    // A name missing from the list becomes an instrument of that name. An empty name skips this
    // and takes the first of the list.
    if (!sound.empty()) return Instrument{sound, sound, 0.0f};
    if (!list.empty()) return list.front();
    return std::nullopt;
}

}  // namespace

bool Game::piano_run() const {
    return session_ && session_->is_piano();
}

// A bad index returns before end_run, so the current run survives it. The new run is then put
// together mostly in locals and moved into the members near the end.
void Game::launch_song(std::size_t index) {
    if (index >= songs_.size()) return;
    end_run();
    const songs::Song& song = songs_[index];
    // modes_ runs parallel to songs_: the same index must mean the same song in both.
    const SongMode mode = modes_[index];
    const Chart chart = chart_of(index);

    std::shared_ptr<SongProgram> program;
    // The program is needed for piano play or for sound, so a lanes run without audio skips
    // loading it. A failed load leaves it null, and the run becomes lanes without music.
    if (mode == SongMode::Piano || audio_) {
        auto loaded = song_program_of(song.path, onset_cache());
        if (loaded) {
            program = std::make_shared<SongProgram>(std::move(*loaded));
        } else {
            std::fprintf(stderr, "Failed to load %s: %s\n", song.path.string().c_str(),
                         loaded.error().c_str());
        }
    }

    std::optional<Session> session;
    std::string sound;
    if (mode == SongMode::Piano && program) {
        // The player's sound comes first, then the song's default, then an empty name. It is
        // applied to the program only if the list has it, and a failure there is reported without
        // stopping the launch.
        sound = settings_.sound.empty() ? song_default(*program).value_or("") : settings_.sound;
        if (find(instruments_, sound)) {
            if (auto applied = apply_to_song(*program, sound); !applied)
                std::fprintf(stderr, "Failed to set the piano sound: %s\n",
                             applied.error().c_str());
        }
        if (auto piano = PianoPlay::from_program(*program, config_)) {
            piano->set_autopilot(autopilot_);
            session.emplace(std::move(*piano));
        } else {
            std::fprintf(stderr, "Piano mode unavailable, playing lanes: %s\n",
                         piano.error().c_str());
            // The run falls back to lanes, so the piano sound must not enter the audio key below.
            sound.clear();
        }
    }
    if (!session) session.emplace(Play(chart, config_));

    run_audio_ = false;
    if (audio_ && program) {
        const bool piano = session->is_piano();
        // Built from the path, the modification time, the mode and the sound, so editing the file
        // or choosing another sound gives a different key. The mode is that of the session
        // actually made, so a piano run that fell back counts as lanes.
        const std::string key =
            fmt::format("{}|{}|{}|{}", song.path.string(), modified_ns(song.path),
                        song_mode_name(piano ? SongMode::Piano : SongMode::Lanes), sound);
        audio_->prepare(key, program);
        run_audio_ = true;
        if (piano) {
            auto sounds = merged_sounds(*program);
            const auto instrument = key_instrument(instruments_, sound);
            if (sounds && instrument) {
                // The bank is given a raw pointer to the program, and the voices are given the
                // bank. Moving the shared_ptr into program_ further down does not move the program
                // itself, so the pointer stays valid.
                piano_bank_ = std::make_unique<PianoSoundBank>(std::move(*sounds), program.get());
                piano_voices_ = std::make_unique<PianoVoices>(audio_->system(), *piano_bank_,
                                                              *instrument, session->piano()->base(),
                                                              loudness(settings_.volume));
            } else if (!sounds) {
                std::fprintf(stderr, "Piano sounds failed to load: %s\n", sounds.error().c_str());
            }
        }
    }

    controls_.release_all();
    program_ = std::move(program);
    session_ = std::move(session);
    effects_ = Effects{};
    clock_ = SongClock::start(config_.lead_in);
    failed_ = false;
    results_.reset();
    session_song_ = index;
    loading_progress_ = 0;
    // Only a run with sound has something to wait for; the others go straight to play.
    show(run_audio_ ? Screen::Loading : Screen::Play, 0, 0);
}

void Game::start_song(std::size_t index) {
    launch_song(index);
    if (session_) show(Screen::Play, 0, 0);
}

void Game::restart() {
    if (session_ && session_song_) {
        const std::size_t index = *session_song_;
        stop_piano();
        if (audio_) audio_->stop();
        loading_timer_ = 0;
        launch_song(index);
        return;
    }
    if (audio_) audio_->stop();
}

void Game::stop_piano() {
    if (session_) {
        // The voices are null in a run without sound, so stop has to accept null.
        if (PianoPlay* piano = session_->piano()) piano->stop(piano_voices_.get());
    }
    if (piano_voices_) piano_voices_->silence();
}

// Voices go before the bank they were given, and the bank before the program it points to.
// results_ is left alone and is cleared by the next launch.
void Game::end_run() {
    stop_piano();
    if (audio_) audio_->stop();
    piano_voices_.reset();
    piano_bank_.reset();
    session_.reset();
    program_.reset();
    run_audio_ = false;
    effects_.held = {};
}

void Game::step_run() {
    if (!session_) return;
    if (clock_.tick(run_audio_, config_.lead_in)) audio_->start();
    std::optional<double> position;
    // run_audio_ is set only when audio_ exists, so audio_ needs no check of its own here. Until
    // the music plays there is no position, and the clock is advanced without one.
    if (run_audio_ && audio_->playing()) position = audio_->position(0.0f);
    clock_.advance(position, static_cast<float>(settings_.note_offset_ms));
    if (session_->is_piano()) {
        step_piano_run();
    } else {
        step_lanes_run();
    }
}

// Called only for a session that is not piano, which is why lanes() is dereferenced unchecked.
void Game::step_lanes_run() {
    Play& play = *session_->lanes();
    const float now = clock_.now();
    std::array<bool, 4> pressed{};
    std::array<float, 4> lags{};
    if (autopilot_) {
        // Autopilot presses keep a lag of 0 and leave the held lanes as they were.
        pressed = autopilot_lanes(play, now);
    } else {
        for (int lane = 0; lane < lane_count; ++lane) {
            const ButtonState state = controls_.button(bindings_, Action::of_lane(lane));
            pressed[lane] = state.pressed;
            lags[lane] = state.press_lag;
            effects_.held[lane] = state.down;
        }
    }
    const LaneStep step = step_lanes(play, pressed, now, lags);
    for (const Judged& hit : step.hits) effects_.burst(hit.lane, hit.grade);
    for (const Judged& miss : step.misses) effects_.burst(miss.lane, miss.grade);
    effects_.update(static_cast<float>(step_seconds));
    // Failure is tested before the end, so a run that fails on its last note counts as failed.
    // failed_ must be set first because finish_song reads it.
    if (step.failed) {
        failed_ = true;
        finish_song();
    } else if (step.finished) {
        finish_song();
    }
}

void Game::step_piano_run() {
    PianoPlay& piano = *session_->piano();
    piano.update(clock_.now(), static_cast<float>(step_seconds), piano_voices_.get());
    if (piano_voices_) piano_voices_->advance(static_cast<float>(step_seconds));
    // As with lanes, empty health wins over a finished song.
    if (piano.judge().health() <= 0) {
        failed_ = true;
        finish_song();
    } else if (piano.finished()) {
        finish_song();
    }
}

void Game::finish_now() {
    if (!session_) return;
    // A time later than any note, so everything still open is judged at once. For piano the voices
    // are stopped first and null is passed to update, so the jump makes no sound.
    constexpr float past_every_note = std::numeric_limits<float>::max();
    if (Play* play = session_->lanes()) {
        play->advance(past_every_note);
    } else if (PianoPlay* piano = session_->piano()) {
        piano->stop(piano_voices_.get());
        piano->update(past_every_note, 0.0f, nullptr);
    }
    finish_song();
}

void Game::finish_song() {
    stop_piano();
    // A failed run's music fades out at once; a finished run's plays on
    // under the results.
    if (audio_) {
        if (failed_) {
            audio_->stop();
        } else {
            audio_->play_out();
        }
    }
    // Without a session the sound has still been stopped above, but there are no results to show.
    if (!session_ || !session_song_) return;
    const songs::Song& song = songs_[*session_song_];
    Results results;
    results.title = song.chart.title;
    results.counts = session_->counts();
    results.score = session_->score();
    results.max_combo = session_->max_combo();
    results.failed = failed_;
    results.rank = session_->rank();
    // A failed run records no score. The key includes the kind of play, so lanes and piano keep
    // separate bests, and the file is written only for a new best.
    if (!failed_) {
        results.new_best =
            scores_.record(score_key(song.file_name, session_->is_piano()), results.score);
        if (results.new_best && save_dir_) save_dir_->save_scores(scores_);
    }
    results_ = std::move(results);
    show(Screen::Results, results_rows, 0);
}

}  // namespace velorin
