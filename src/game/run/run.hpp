#pragma once
// A run of one song: its judge (lanes or piano), the song clock, the effects
// on the track, the piano's voices, how it ended and its results. Menus and
// screens are not its business: it tells its owner when the run is over and
// the owner shows the results.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/key.hpp"
#include "game/config.hpp"
#include "game/midi/midi_event.hpp"
#include "game/piano/instruments.hpp"
#include "game/play/clock.hpp"
#include "game/play/session.hpp"
#include "game/practice/choice.hpp"
#include "game/practice/plan.hpp"
#include "game/run/effects.hpp"
#include "game/run/results.hpp"
#include "store/save_dir.hpp"
#include "store/settings.hpp"

namespace velorin {

class Audio;
class Bindings;
class Controls;
class MidiVoices;
class PianoSoundBank;
class PianoVoices;
class SongLibrary;
struct SongProgram;

// What a run is started with besides its song.
struct RunSetup {
    const Settings& settings;
    const std::vector<Instrument>& instruments;
    bool autopilot = false;
    std::optional<std::filesystem::path> onset_cache;
    // A MIDI keyboard is connected: the piano keyboard covers the song's whole range.
    bool midi_keyboard = false;
    // The practice panel's choices for this song; none plays it as written.
    std::optional<PracticeChoice> practice = std::nullopt;
};

class Run {
  public:
    // A resumed run counts in for this long, its clock stopped, so that the
    // player can find the keys again.
    static constexpr float count_in_seconds = 1.5f;

    // `config` and `audio` (none for headless runs) outlive the run.
    Run(const Config& config, Audio* audio);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Ends any run and starts song `index` of the library. True when its
    // sound is being prepared (the loading screen comes first).
    bool launch(const SongLibrary& library, std::size_t index, const RunSetup& setup);
    // Silences held piano keys, stops the song and forgets the run; the
    // results stay.
    void end();
    void forget_results() { results_.reset(); }

    // One step of the loading screen: true once the song can start.
    bool step_loading();
    // One step of 1/60 s of the run in progress: true when it is over
    // (finished or failed) and `finish` should follow.
    bool step(Controls& controls, const Bindings& bindings, float note_offset_ms, bool autopilot);
    // Ends the run at once as if its notes had all been played out: every
    // note not judged yet is a miss. False without a run.
    bool play_out_now();
    // Stops the run's sound and records its results (and a new best score,
    // saved in `save_dir`); false without a run to record.
    bool finish(SongLibrary& library, const std::optional<SaveDir>& save_dir);

    // Holds being played are kept for the player to take up again.
    void pause();
    // Starts the count-in; the song goes on when it is over.
    void resume();
    // The seconds a note takes from the track's far end to the strike line,
    // from now on. Only where notes are drawn depends on it.
    void set_fall_time(float seconds);
    // Silences held piano keys and stops the song, keeping the run.
    void stop_sound();
    // A key for the piano keyboard; true when the piano took it.
    bool key(Key key, bool pressed, float lag);
    // A MIDI keyboard's event the moment it arrives: a piano run sounds its
    // notes (and follows its pedal) at once, every note, on the keyboard or not.
    void sound_midi(const MidiEvent& event);
    // The same event at the coming step, `lag` seconds after it arrived: the
    // key of its pitch is judged at that moment.
    void judge_midi(const MidiEvent& event, float lag);
    // The MIDI voices of the run, if it sounds any.
    const MidiVoices* midi_voices() const { return midi_voices_.get(); }
    // Lets go of every held lane and piano key.
    void release_all();
    void set_volume(float volume);

    const Session* session() const { return session_ ? &*session_ : nullptr; }
    // The library index of the run's song.
    std::optional<std::size_t> song_index() const { return song_; }
    // The song time of the run in seconds (negative during the lead-in).
    float song_time() const { return clock_.now(); }
    bool audio_started() const { return clock_.audio_started; }
    // A piano run that waits for the keys: no misses, no failing, no best score.
    bool practice() const { return practice_; }
    // Any practice run: waiting for the keys, another speed, a part of the
    // song, a loop or no failing. Never a best score.
    bool practising() const { return practice_ || plan_.has_value(); }
    // The practice choices that differ from a plain run ("75%  bars 9-12");
    // empty for a plain run.
    const std::string& practice_text() const { return practice_text_; }
    // A looping run: the pass being played, counted from 1; 0 otherwise.
    std::uint32_t loop_pass() const { return plan_ && plan_->loop ? pass_ + 1 : 0; }
    // The practice plan of the run, if it practises speed, bars, loop or no fail.
    const std::optional<PracticePlan>& plan() const { return plan_; }
    // A loop goes on until the player ends it: the notes not judged yet leave
    // the run, whose results are those of every pass played. False without a loop.
    bool end_loop();
    bool failed() const { return failed_; }
    // Why the run's music cannot play (its song would not load or render):
    // such a run is not played silently but given up.
    const std::optional<std::string>& music_failure() const { return music_failure_; }
    const Effects& effects() const { return effects_; }
    const std::optional<Results>& results() const { return results_; }
    // The run's note speed: the settings' choice, else the configured fall time.
    float fall_time() const { return fall_time_; }
    // The silence before song time 0: the configured lead-in, or the fall
    // time when that is longer, so that the first notes come in from the
    // track's far end.
    float lead_in() const { return lead_in_; }
    // Seconds of the count-in left; 0 while the run plays.
    float count_in() const { return count_in_; }
    float loading_timer() const { return loading_timer_; }
    float loading_progress() const { return loading_progress_; }

  private:
    bool step_lanes_run(Controls& controls, const Bindings& bindings, bool autopilot);
    bool step_piano_run();
    void stop_piano();
    // Where the music of a practice run stands still: the note it waits for,
    // as heard (the note offset later); nothing while it need not wait.
    std::optional<float> music_hold(float note_offset_ms) const;
    // The plan's part of the run: where the run's time and the song's differ.
    void apply_plan(Session& session, const Chart& chart, const PianoChart* piano);
    // A loop's count-in clicks, the next pass's start and its notes.
    [[nodiscard]] std::expected<void, GameError> step_loop(float note_offset_ms);
    void add_pass(std::uint32_t pass);
    void add_pass_to(Session& session, std::uint32_t pass);
    // Only the notes inside the plan's bars are played (a part, a loop).
    bool cut() const { return plan_ && (plan_->ranged || plan_->loop); }

    const Config& config_;
    Audio* audio_;

    std::optional<Session> session_;
    std::optional<std::size_t> song_;
    std::shared_ptr<SongProgram> program_;  // the run's program, when loaded
    std::unique_ptr<PianoSoundBank> piano_bank_;
    std::unique_ptr<PianoVoices> piano_voices_;
    std::unique_ptr<MidiVoices> midi_voices_;
    SongClock clock_;
    bool run_audio_ = false;  // the sound of this run's song was prepared
    bool failed_ = false;
    std::optional<std::string> music_failure_;
    bool practice_ = false;
    std::optional<PracticePlan> plan_;
    std::string practice_text_;
    std::uint32_t pass_ = 0;          // the loop's pass playing, from 0
    std::uint32_t passes_added_ = 0;  // passes whose notes are in the run
    std::uint32_t clicks_done_ = 0;   // of the count-in before the next pass
    Chart pass_source_;               // the chart at the plan's speed, for more passes
    std::optional<PianoChart> piano_source_;
    Effects effects_;
    std::optional<Results> results_;
    float loading_timer_ = 0;
    float loading_progress_ = 0;
    float count_in_ = 0;
    float fall_time_;
    float lead_in_;
};

}  // namespace velorin
