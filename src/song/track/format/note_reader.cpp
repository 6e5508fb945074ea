/*
 * Turns the text of a note into a Note, word by word. read_note_body takes the three required
 * numbers and hands what is left to read_note_options, which loops over keywords and lets each
 * take its own arguments. Curves on lines of their own go through read_note_curve, which changes a
 * note that already exists. Optional arguments are found by looking at the next word without
 * consuming it, so a word that does not fit is left for the option loop. Errors are messages
 * without a line number, which the caller has to add.
 */
#include "song/track/format/note_reader.hpp"

#include <fmt/format.h>

#include <cmath>

#include "io/propagate.hpp"

namespace velorin::track {

namespace {

template <class T>
using Result = std::expected<T, Message>;

// Repeats beyond this are refused: a renderer would spend minutes on them.
constexpr std::uint64_t kMaxRepeat = 65536;

// Only probes the token: the label is empty because the error message is thrown away. The number
// lists below use it to stop at the first word that is not a number.
bool is_number(std::string_view token) {
    return parse_number(token, "").has_value();
}

// An optional curve word right after a value.
Result<Curve> optional_curve(Words& words) {
    // A word that names no curve is not consumed and becomes the next option. This never returns
    // an error, which is why callers dereference the result directly.
    if (!curve_from_name(words.peek())) return kEase;
    return *curve_from_name(words.next());
}

}  // namespace

[[nodiscard]] std::expected<Note, Message> read_note_body(std::string_view text,
                                                          std::string_view what) {
    Words words(text);
    Note note;
    // All three words are fetched before any is parsed, so a missing one is reported ahead of a
    // malformed one: "x 60" gives "needs duration", not a complaint about the start.
    const std::string_view start = words.next();
    if (start.empty()) return std::unexpected(fmt::format("{} needs start", what));
    const std::string_view pitch = words.next();
    if (pitch.empty()) return std::unexpected(fmt::format("{} needs pitch", what));
    const std::string_view duration = words.next();
    if (duration.empty()) return std::unexpected(fmt::format("{} needs duration", what));
    VELORIN_TRY(start_value, parse_finite(start, "start"));
    VELORIN_TRY(pitch_value, parse_finite(pitch, "pitch"));
    VELORIN_TRY(duration_value, parse_finite(duration, "duration"));
    // A duration of zero is accepted; only negative ones are refused.
    if (*duration_value < 0.0f) {
        return std::unexpected(
            fmt::format("{} duration must not be negative, got '{}'", what, excerpt(duration)));
    }
    note.start = *start_value;
    note.pitch = *pitch_value;
    note.length = *duration_value;
    if (auto ok = read_note_options(note, words.rest()); !ok) return std::unexpected(ok.error());
    return note;
}

// Options are written to the note as they are read, so a repeated option replaces the earlier one,
// and after an error the note may hold part of the list. read_note_body discards its note in that
// case.
[[nodiscard]] std::expected<void, Message> read_note_options(Note& note, std::string_view options) {
    Words words(options);
    while (!words.done()) {
        if (words.rest().front() == '"') {
            // Quoted text is parsed from the raw remainder because splitting into words would
            // break it at its spaces. set_rest then moves on past the closing quote.
            const auto quoted = parse_quoted(words.rest());
            if (!quoted) return std::unexpected(Message("unterminated note text (missing '\"')"));
            note.text = std::string(quoted->text);
            words.set_rest(quoted->rest);
            continue;
        }
        const std::string_view word = words.next();
        if (word == "glide") {
            if (words.done()) return std::unexpected(Message("glide needs an offset"));
            VELORIN_TRY(offset, parse_finite(words.next(), "glide"));
            const Curve curve = *optional_curve(words);
            note.set_pitch_curve(ramp_curve(*offset, curve));
        } else if (word == "volume") {
            if (words.done()) return std::unexpected(Message("volume needs a value"));
            VELORIN_TRY(volume, parse_number(words.next(), "volume"));
            note.volume = *volume;
        } else if (word == "pan") {
            if (words.done()) return std::unexpected(Message("pan needs a value"));
            const std::string_view value = words.next();
            VELORIN_TRY(pan, parse_finite(value, "pan"));
            if (*pan < -1.0f || *pan > 1.0f) {
                return std::unexpected(
                    fmt::format("pan must be between -1 and 1, got '{}'", excerpt(value)));
            }
            note.pan = *pan;
        } else if (word == "vol-ramp") {
            if (words.done()) return std::unexpected(Message("vol-ramp needs a target factor"));
            VELORIN_TRY(target, parse_number(words.next(), "vol-ramp"));
            const Curve curve = *optional_curve(words);
            note.volume_curve = volume_ramp(*target, curve);
        } else if (word == "clip") {
            if (words.done() || !is_number(words.peek())) {
                return std::unexpected(Message("clip needs a start in seconds"));
            }
            NoteClip clip;
            clip.start = *parse_number(words.next(), "clip start");
            // The end is optional: "clip 1.5 3" sets start 1.5 and end 3, while in "clip 1.5 pan
            // 0" the word "pan" is no number and the end stays unset.
            if (!words.done() && is_number(words.peek()))
                clip.end = *parse_number(words.next(), "clip end");
            // The negated comparisons also refuse NaN. An end equal to the start fails too, so a
            // clip with an end has a length above zero.
            if (!(clip.start >= 0.0f) || std::isinf(clip.start) ||
                (clip.end && !(*clip.end > clip.start))) {
                return std::unexpected(
                    Message("clip needs a start of at least 0 and an end after it"));
            }
            note.clip = clip;
        } else if (word == "arpeggio") {
            Arpeggio arpeggio;
            // Offsets run until the first word that is not a number, which must be "rate":
            // "arpeggio 0 4 7 rate 12" gives three offsets and a rate of 12.
            while (!words.done() && is_number(words.peek())) {
                arpeggio.offsets.push_back(*parse_number(words.next(), "arpeggio offset"));
            }
            if (arpeggio.offsets.empty())
                return std::unexpected(Message("arpeggio needs an offset"));
            if (words.peek() != "rate") {
                return std::unexpected(Message("arpeggio needs 'rate <steps per second>'"));
            }
            words.next();
            if (words.done()) return std::unexpected(Message("arpeggio rate needs a value"));
            VELORIN_TRY(rate, parse_number(words.next(), "arpeggio rate"));
            arpeggio.rate = *rate;
            note.arpeggio = std::move(arpeggio);
        } else if (word == "chord") {
            std::vector<float> chord;
            while (!words.done() && is_number(words.peek())) {
                // Checked before each offset is added, so exactly max_chord_offsets are accepted
                // and one more number is an error.
                if (chord.size() == max_chord_offsets) {
                    return std::unexpected(
                        fmt::format("a chord holds at most {} offsets", max_chord_offsets));
                }
                chord.push_back(*parse_number(words.next(), "chord offset"));
            }
            if (chord.empty()) return std::unexpected(Message("chord needs at least one offset"));
            note.chord = std::move(chord);
        } else if (word == "repeat") {
            if (words.done()) return std::unexpected(Message("repeat needs a count"));
            const std::string_view count = words.next();
            const auto n = parse_whole(count, kMaxRepeat);
            // Zero needs its own test because the limit given to parse_whole is only an upper one.
            // The accepted range is 1 to kMaxRepeat, which fits the 32-bit field.
            if (!n || *n == 0)
                return std::unexpected(fmt::format("invalid repeat count '{}'", excerpt(count)));
            note.repeat = static_cast<std::uint32_t>(*n);
        } else {
            return std::unexpected(fmt::format("unexpected note token '{}'", excerpt(word)));
        }
    }
    return {};
}

bool is_note_curve(std::string_view line) {
    Words words(line);
    const std::string_view first = words.next();
    return first == "pitch" || first == "volume";
}

[[nodiscard]] std::expected<void, Message> read_note_curve(Note& note, std::string_view line) {
    Words words(line);
    const std::string_view kind = words.next();
    VELORIN_TRY(points, parse_point_list(words.rest()));
    if (points->empty()) return std::unexpected(Message("note curve needs points"));
    // Any kind other than "pitch" is treated as volume, so callers must first test the line with
    // is_note_curve. The curve replaces one set earlier by an option such as glide or vol-ramp.
    if (kind == "pitch") {
        note.set_pitch_curve(*points);
    } else {
        note.volume_curve = std::move(*points);
    }
    return {};
}

}  // namespace velorin::track
