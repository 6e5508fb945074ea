/*
 * Turns a replay into text and back. format_replay writes the header, the settings, the practice
 * choices and the unknown lines, then the steps after the "events" line. Parser reads the same
 * text in two phases parted by that line: header() fills the fields and gathers the settings
 * lines, and event() appends to the latest step. Both directions share the event words and the
 * list of ignored settings, so a change to either applies to writing and reading alike.
 */
#include "game/replay/replay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "store/lines.hpp"

namespace velorin {
namespace {

constexpr std::string_view first_line = "replay 1";
constexpr std::string_view events_line = "events";

struct EventWord {
    std::string_view word;
    ReplayInput input;
};
// Used for writing and for reading. Pause is not listed, because its line has no target or time;
// word_of() falls back to it and event() handles it apart.
constexpr EventWord event_words[] = {{"press", ReplayInput::Press},
                                     {"release", ReplayInput::Release},
                                     {"down", ReplayInput::KeyDown},
                                     {"up", ReplayInput::KeyUp}};

std::string_view word_of(ReplayInput input) {
    for (const EventWord& entry : event_words) {
        if (entry.input == input) return entry.word;
    }
    return "pause";
}

// Every key the settings file writes, so that a replay knows which of its
// lines are settings.
bool is_settings_key(std::string_view key) {
    // The keys are taken from the serializer's own output, so a setting that is added there is
    // recognised here without a second list.
    Settings every;
    every.note_speed = 1.0f;
    bool found = false;
    store_lines::for_each_line(every.serialize(), [&](std::string_view line) {
        if (store_lines::split_head(line).head == key) found = true;
    });
    return found;
}

template <class T>
bool read_number(std::string_view text, T& out) {
    // The whole text must be one number: "12" passes, while "12x", an empty text and a value too
    // large for T are refused. `out` may already be changed when this returns false, as "12x"
    // leaves 12 in it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

bool read_time(std::string_view text, float& out) {
    // from_chars also accepts "inf" and "nan", which would break comparisons between times.
    return read_number(text, out) && std::isfinite(out);
}

bool is_control(char c) {
    // Without the cast, the bytes of UTF-8 letters would be negative where char is signed and
    // would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// A value as one line: control characters become spaces, and the spaces at
// either end go, as reading would drop them.
std::string no_controls(std::string_view value) {
    std::string text(value);
    // A line break inside a value would otherwise start a new line of the replay. "a\tb\n" becomes
    // "a b ", and the trim then leaves "a b".
    std::replace_if(text.begin(), text.end(), is_control, ' ');
    return std::string(store_lines::trim(text));
}

class Parser {
  public:
    // Good for one text only: the state lives in the members and the replay is moved out at the
    // end.
    std::expected<Replay, GameError> run(std::string_view text) {
        if (text.size() > Replay::max_bytes)
            return std::unexpected(
                GameError(fmt::format("a replay is at most {} MiB", Replay::max_bytes >> 20)));
        std::string settings_text;
        store_lines::for_each_line(text, [&](std::string_view raw) {
            // After a fault the remaining lines are still visited but skipped before the count
            // goes up, so line_ keeps the number of the faulty line for the message.
            if (error_) return;
            ++line_;
            const std::string_view line = store_lines::trim(raw);
            // The first line is checked before blank lines are skipped, so a text that starts with
            // a blank line is refused.
            if (line_ == 1) {
                if (line != first_line) fail("not a replay (the first line is not \"replay 1\")");
                return;
            }
            if (line.empty()) return;
            if (!in_events_) {
                if (line == events_line) {
                    in_events_ = true;
                    // The settings are parsed in one go, once the header is over and their lines
                    // are all gathered.
                    replay_.settings = Settings::parse(settings_text);
                    return;
                }
                header(line, settings_text);
            } else {
                event(line);
            }
        });
        // A fault in a line is reported ahead of the missing lines checked below, which it may
        // itself have caused.
        if (error_) return std::unexpected(GameError(fmt::format("line {}: {}", line_, *error_)));
        if (line_ == 0)
            return std::unexpected(GameError(std::string("an empty file is not a replay")));
        if (!in_events_) return std::unexpected(GameError(std::string("no \"events\" line")));
        if (replay_.song.empty())
            return std::unexpected(GameError(std::string("no \"song\" line")));
        if (!seen_mode_) return std::unexpected(GameError(std::string("no \"mode\" line")));
        return std::move(replay_);
    }

  private:
    void fail(std::string why) { error_ = std::move(why); }

    // Sorts a header line by its key. The replay's own keys come first, then the practice keys,
    // then the settings, and what is left goes to `extra`. A repeated line for one of the replay's
    // own fields overwrites the earlier value.
    void header(std::string_view line, std::string& settings_text) {
        const auto [key, value, has_value] = store_lines::split_head(line);
        if (key == "song") {
            replay_.song = no_controls(value);
        } else if (key == "path") {
            replay_.path = no_controls(value);
        } else if (key == "song_size") {
            if (!read_number(value, replay_.song_size))
                fail(fmt::format("invalid song_size '{}'", value));
        } else if (key == "song_modified") {
            if (!read_number(value, replay_.song_modified))
                fail(fmt::format("invalid song_modified '{}'", value));
        } else if (key == "mode") {
            if (value == "lanes") {
                replay_.mode = SongMode::Lanes;
            } else if (value == "piano") {
                replay_.mode = SongMode::Piano;
            } else {
                fail(fmt::format("mode is lanes or piano, not '{}'", value));
            }
            // The mode field starts as Lanes, so the field alone could not show that its line is
            // absent.
            seen_mode_ = true;
        } else if (key == "keyboard") {
            if (value != "standard" && value != "wide")
                fail(fmt::format("keyboard is standard or wide, not '{}'", value));
            replay_.wide_keyboard = value == "wide";
        } else if (key == "version") {
            replay_.version = no_controls(value);
        } else if (key == "date") {
            replay_.date = no_controls(value);
        } else if (key == "score") {
            if (!read_number(value, replay_.score)) fail(fmt::format("invalid score '{}'", value));
        } else if (key == "failed") {
            if (value != "yes" && value != "no")
                fail(fmt::format("failed is yes or no, not '{}'", value));
            replay_.failed = value == "yes";
        } else if (key.starts_with("practice_")) {
            practice(key, value);
        } else if (is_settings_key(key)) {
            // An ignored setting is dropped here and does not reach `extra`, so it is not written
            // back either.
            if (!replay_ignores_setting(key)) {
                settings_text += line;
                settings_text += '\n';
            }
        } else if (std::none_of(key.begin(), key.end(), is_control)) {
            // A key no version could have written (control characters) is dropped.
            replay_.extra.emplace_back(std::string(key), no_controls(value));
        }
    }

    // The practice choices: speed in percent, the bars, loop and no fail.
    void practice(std::string_view key, std::string_view value) {
        // The first practice line creates the choice and the later ones fill in the same object. A
        // replay with no such line keeps `practice` unset, which marks a run without the panel.
        PracticeChoice& choice = replay_.practice ? *replay_.practice : replay_.practice.emplace();
        const auto yes_no = [&](bool& out) {
            if (value != "yes" && value != "no")
                return fail(fmt::format("{} is yes or no, not '{}'", key, value));
            out = value == "yes";
        };
        if (key == "practice_speed") {
            // The number is read first, so the range is only checked on a value that parsed.
            if (!read_number(value, choice.speed_percent) ||
                choice.speed_percent < PracticeChoice::min_speed ||
                choice.speed_percent > PracticeChoice::max_speed)
                fail(fmt::format("invalid practice_speed '{}'", value));
        } else if (key == "practice_from_bar") {
            // Bar 0 is refused as a start, while practice_to_bar accepts it.
            if (!read_number(value, choice.from_bar) || choice.from_bar == 0)
                fail(fmt::format("invalid practice_from_bar '{}'", value));
        } else if (key == "practice_to_bar") {
            if (!read_number(value, choice.to_bar))
                fail(fmt::format("invalid practice_to_bar '{}'", value));
        } else if (key == "practice_loop") {
            yes_no(choice.loop);
        } else if (key == "practice_no_fail") {
            yes_no(choice.no_fail);
        } else if (std::none_of(key.begin(), key.end(), is_control)) {
            // A practice choice of a newer version.
            replay_.extra.emplace_back(std::string(key), no_controls(value));
        }
    }

    void event(std::string_view line) {
        // Each line that is not blank counts after "events", the "at" lines included. The limit of
        // 4 << 20 allows 4194304 of them.
        if (++events_ > Replay::max_events) {
            fail(fmt::format("more than {} events", Replay::max_events));
            return;
        }
        const auto [word, rest, has_rest] = store_lines::split_head(line);
        if (word == "at") {
            float clock = 0;
            if (!read_time(rest, clock)) return fail(fmt::format("invalid clock '{}'", rest));
            // The clock may step back a little where it is pulled towards the
            // music; the steps are fed in their order all the same.
            replay_.steps.push_back(ReplayStep{clock, {}});
            return;
        }
        // An event belongs to the latest "at" line, so there must be one to hold it.
        if (replay_.steps.empty()) return fail("an event before the first \"at\" line");
        std::vector<ReplayEvent>& events = replay_.steps.back().events;
        if (word == "pause") {
            if (has_rest) return fail("pause takes nothing after it");
            // The line carries no time, so the pause takes the clock of its step and target 0. The
            // recorder stores it the same way, which lets a replay equal itself after being
            // written and read.
            events.push_back(ReplayEvent{ReplayInput::Pause, 0, replay_.steps.back().clock});
            return;
        }
        const auto found = std::find_if(std::begin(event_words), std::end(event_words),
                                        [&](const EventWord& entry) { return entry.word == word; });
        if (found == std::end(event_words)) return fail(fmt::format("unknown event '{}'", word));
        // For "press 2 1.5" the word is "press" and the rest is "2 1.5", which splits again into
        // target 2 and time 1.5.
        const auto [target_text, time_text, has_time] = store_lines::split_head(rest);
        ReplayEvent event{found->input, 0, 0};
        const bool lane = event.input == ReplayInput::Press || event.input == ReplayInput::Release;
        // Lanes run from 0 to 3 and piano keys from 0 to 255, so "press 4 1.5" is a fault and
        // "down 4 1.5" is not. A minus sign is refused too, as the target is unsigned.
        const std::uint32_t limit = lane ? 4 : 256;
        if (!read_number(target_text, event.target) || event.target >= limit)
            return fail(fmt::format("invalid {} '{}'", lane ? "lane" : "key", target_text));
        if (!has_time || !read_time(time_text, event.time))
            return fail(fmt::format("invalid time '{}'", time_text));
        events.push_back(event);
    }

    Replay replay_;
    std::optional<std::string> error_;
    std::size_t line_ = 0;
    std::size_t events_ = 0;
    bool in_events_ = false;
    bool seen_mode_ = false;
};

}  // namespace

// Asked by both the writer and the parser: a key listed here is left out of new replays and passed
// over in a text that holds it.
bool replay_ignores_setting(std::string_view key) {
    return key == "volume" || key == "fullscreen" || key == "lane_keys" || key == "pause_key";
}

std::string_view replay_mode_word(SongMode mode) {
    return mode == SongMode::Piano ? "piano" : "lanes";
}

// The path and the date are left out when empty, while the song and mode lines are always written
// because the parser demands them.
std::string format_replay(const Replay& replay) {
    std::string text = fmt::format("{}\nsong {}\n", first_line, no_controls(replay.song));
    if (!replay.path.empty()) text += fmt::format("path {}\n", no_controls(replay.path));
    text += fmt::format("song_size {}\nsong_modified {}\nmode {}\nkeyboard {}\nversion {}\n",
                        replay.song_size, replay.song_modified, replay_mode_word(replay.mode),
                        replay.wide_keyboard ? "wide" : "standard", no_controls(replay.version));
    if (!replay.date.empty()) text += fmt::format("date {}\n", no_controls(replay.date));
    text += fmt::format("score {}\nfailed {}\n", replay.score, replay.failed ? "yes" : "no");
    // The settings are copied line by line so that the ignored ones can be left out.
    store_lines::for_each_line(replay.settings.serialize(), [&](std::string_view line) {
        if (line.empty() || replay_ignores_setting(store_lines::split_head(line).head)) return;
        text += line;
        text += '\n';
    });
    if (const auto& practice = replay.practice) {
        text += fmt::format(
            "practice_speed {}\npractice_from_bar {}\npractice_to_bar {}\npractice_loop {}\n"
            "practice_no_fail {}\n",
            practice->speed_percent, practice->from_bar, practice->to_bar,
            practice->loop ? "yes" : "no", practice->no_fail ? "yes" : "no");
    }
    for (const auto& [key, value] : replay.extra)
        text += fmt::format("{} {}\n", key, no_controls(value));
    // This line must follow every header line, since the parser takes all that comes after it as
    // events.
    text += events_line;
    text += '\n';
    for (const ReplayStep& step : replay.steps) {
        // fmt prints a float with the fewest digits that read back to the same value, so clocks
        // and times survive the text unchanged.
        text += fmt::format("at {}\n", step.clock);
        for (const ReplayEvent& event : step.events) {
            if (event.input == ReplayInput::Pause) {
                text += "pause\n";
            } else {
                text += fmt::format("{} {} {}\n", word_of(event.input), event.target, event.time);
            }
        }
    }
    return text;
}

std::expected<Replay, GameError> parse_replay(std::string_view text) {
    return Parser().run(text);
}

}  // namespace velorin
