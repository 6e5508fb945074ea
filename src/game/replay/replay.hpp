#pragma once
// A replay: what decided a run (its song, as it was on disk, the mode and the
// settings that shape it) and its inputs as the judge took them, step by
// step. Feeding those steps to a fresh run of the same song judges exactly
// what the run judged.
//
// Its text: "replay 1", then "key value" lines (unknown keys are kept and
// written back, so newer settings survive an older reader), then "events"
// and one line per event:
//   at {clock}          a game step judged at song time {clock}
//   press {lane} {t}    a lane went down at song time {t} (release: went up)
//   down {key} {t}      a piano key went down at song time {t} (up: went up)
//   pause               the run paused after the step before
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/chart/chart.hpp"
#include "game/game_error.hpp"
#include "game/practice/choice.hpp"
#include "store/settings.hpp"

namespace velorin {

// The version of the game written into every replay.
inline constexpr std::string_view game_version = "1.0";

enum class ReplayInput : std::uint8_t { Press, Release, KeyDown, KeyUp, Pause };

struct ReplayEvent {
    ReplayInput input = ReplayInput::Press;
    std::uint32_t target = 0;  // the lane or the piano key; 0 for a pause
    float time = 0;            // song time of the input itself

    bool operator==(const ReplayEvent&) const = default;
};

// One game step that judged something: its song clock and the inputs it took,
// in the order it took them.
struct ReplayStep {
    float clock = 0;
    std::vector<ReplayEvent> events;

    bool operator==(const ReplayStep&) const = default;
};

struct Replay {
    static constexpr std::size_t max_bytes = std::size_t{64} << 20;
    static constexpr std::size_t max_events = std::size_t{4} << 20;

    std::string song;                // the song's file name: its key in the library
    std::string path;                // where the song file was
    std::uint64_t song_size = 0;     // its size in bytes then
    std::int64_t song_modified = 0;  // its modification time then, ns since 1970
    SongMode mode = SongMode::Lanes;
    bool wide_keyboard = false;  // a MIDI keyboard widened the piano
    std::string version{game_version};
    std::string date;  // when the run ended, "2027-01-03 02:45:10"
    // The player's settings that decide the run (difficulty, note offset,
    // note speed, practice, character, piano sound, ...).
    Settings settings;
    // The practice panel's choices the run was played with, if any.
    std::optional<PracticeChoice> practice;
    // Its results, for choosing the best run without replaying.
    std::uint32_t score = 0;
    bool failed = false;
    // "key value" lines this version does not know, kept as read.
    std::vector<std::pair<std::string, std::string>> extra;
    std::vector<ReplayStep> steps;

    bool operator==(const Replay&) const = default;
};

// The settings keys a replay does not keep: they do not change the run.
bool replay_ignores_setting(std::string_view key);

std::string format_replay(const Replay& replay);

// The first fault ends the parse: "line 7: unknown event 'jump'".
[[nodiscard]] std::expected<Replay, GameError> parse_replay(std::string_view text);

// "lanes" / "piano".
std::string_view replay_mode_word(SongMode mode);

}  // namespace velorin
