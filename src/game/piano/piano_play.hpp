#pragma once
// A piano run without its sound: the judge, the key states fed by the
// keyboard, a MIDI keyboard (or the autopilot), the key flashes and the
// judgement shown. The sounding side plugs in through `KeySound`.
#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/config.hpp"
#include "game/game_error.hpp"
#include "game/piano/computer_keys.hpp"
#include "game/piano/keyboard.hpp"
#include "game/piano/piano_chart.hpp"
#include "game/piano/piano_judge.hpp"

namespace velorin {

// Receives every change of a key's state, in order, before it is judged: the
// sounding side releases the key's voice on any change and starts a new one
// on a key going down.
class KeySound {
  public:
    virtual ~KeySound() = default;
    virtual void changed(std::uint32_t key, bool down) = 0;
    // Every voice stops at once.
    virtual void silence() = 0;
};

class PianoPlay {
  public:
    PianoPlay(const PianoChart& chart, const Config& config);
    // The piano chart of the program's "Lead" layer with the standard hold length.
    [[nodiscard]] static std::expected<PianoPlay, GameError> from_program(
        const SongProgram& program, const Config& config,
        KeyboardWidth width = KeyboardWidth::Standard);

    // Offers a physical key (named as the window layer reports it), `lag`
    // seconds before the coming step: it is judged at that moment. Returns
    // whether piano mode took it; with the autopilot on it takes none.
    bool key(std::string_view code, bool down, float lag = 0.0f);
    // Offers the key of a MIDI keyboard at `pitch` (0 is A4), judged like a
    // computer key; its sound is the caller's, so `KeySound` is not told.
    // False for a pitch outside the keyboard (and with the autopilot on).
    bool pitch_key(std::int32_t pitch, bool down, float lag = 0.0f);

    // One game step at song time `clock`: the autopilot's keys, then the
    // queued key events in order (press and release), then the notes that went
    // by. Returns the judgements in that order.
    std::vector<KeyJudged> update(float clock, float dt, KeySound* sound = nullptr);

    // Queues an up-event for every key that is down.
    void release_all();
    // The run pauses: every key lets go without a judgement and the queue is
    // dropped. A hold being played is kept: it goes on when its key goes down
    // again no later than the good window after the clock moved on from the
    // pause, else it is released where the pause found it.
    void suspend(KeySound* sound = nullptr);
    bool suspended(std::uint32_t key) const { return key < keys_ && suspended_[key]; }
    // Clears the key states and the queue and silences every voice.
    void stop(KeySound* sound = nullptr);

    bool finished() const { return judge_.finished(clock_); }

    void set_autopilot(bool on) { autopilot_ = on; }
    // The computer keys play in `layout`, their window where it reaches the
    // most notes of the chart.
    void set_keyboard_layout(KeyboardLayout layout);
    const ComputerKeys& computer_keys() const { return computer_keys_; }
    bool autopilot() const { return autopilot_; }

    const PianoJudge& judge() const { return judge_; }
    // Practice: see `PianoJudge::set_end`, `extend` and `drop_open`.
    PianoJudge& judge() { return judge_; }
    std::int32_t base() const { return base_; }
    std::uint32_t moved() const { return moved_; }
    // The keys of the keyboard (30, more when it covers a song's whole range).
    std::uint32_t keys() const { return keys_; }
    bool down(std::uint32_t key) const { return key < keys_ && down_[key]; }
    float flash(std::uint32_t key) const { return key < keys_ ? flash_[key] : 0.0f; }
    const std::optional<KeyJudged>& last_judgement() const { return last_; }
    float judgement_age() const { return last_age_; }
    float clock() const { return clock_; }
    float fall_time() const { return fall_time_; }

  private:
    struct KeyEvent {
        std::uint32_t key;
        bool down;
        float lag = 0.0f;    // seconds before the step that takes it
        bool sounds = true;  // `KeySound` sounds it (a MIDI key sounds by itself)
    };

    void drive_autopilot();
    // Suspended holds whose key came back take it again; the others are
    // released at the pause once their time ran out.
    bool take_back(const KeyEvent& event, std::vector<KeyJudged>& events);
    void release_expired(std::vector<KeyJudged>& events);
    float resume_deadline() const;

    PianoJudge judge_;
    std::int32_t base_ = -21;
    std::uint32_t moved_ = 0;
    std::uint32_t keys_ = piano_keys;
    std::array<bool, max_piano_keys> down_{};
    std::array<float, max_piano_keys> flash_{};
    std::array<std::optional<float>, max_piano_keys> bot_release_{};  // keys the autopilot holds
    std::deque<KeyEvent> queue_;
    std::array<bool, max_piano_keys> suspended_{};  // holds left when the run paused
    float suspended_at_ = 0;                        // the clock when it paused
    std::optional<KeyJudged> last_;
    float last_age_ = 0;
    float clock_ = 0;
    float fall_time_ = 0;
    bool autopilot_ = false;
    ComputerKeys computer_keys_;
};

}  // namespace velorin
