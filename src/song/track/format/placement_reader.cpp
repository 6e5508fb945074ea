/*
 * Turns the text of one placement line into a model value: a motif, a subtrack, or a change to a
 * placement that is being read. The readers pull words from left to right through `Words`, take
 * the required ones by position and then the optional ones by keyword; motif and subtrack lines
 * share `read_options` for that last step. Override lines write into a `PlacementBody` instead,
 * whose `positions` map must stay in step with its `overrides` vector from one call to the next.
 * The first problem ends a read with a `Message`.
 */
#include "song/track/format/placement_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "io/propagate.hpp"

namespace velorin::track {

namespace {

template <class T>
using Result = std::expected<T, Message>;

struct PlacementOptions {
    float transpose = 0.0f;
    std::optional<std::string> tuning;
    std::optional<std::string> snap;
};

// Reads keyword options up to the end of the line, in any order; a repeated option overwrites the
// earlier one. `kind` serves only to name the line type in the error text.
Result<PlacementOptions> read_options(Words& words, std::string_view kind) {
    PlacementOptions options;
    while (!words.done()) {
        const std::string_view word = words.next();
        if (word == "transpose") {
            if (words.done()) return std::unexpected(Message("transpose needs a value"));
            VELORIN_TRY(steps, parse_finite(words.next(), "transpose"));
            options.transpose = *steps;
        } else if (word == "tuning") {
            if (words.done()) return std::unexpected(Message("tuning needs a name"));
            // `next` gives a view, so the name is copied into a string that the result owns.
            options.tuning = std::string(words.next());
        } else if (word == "snap") {
            if (words.done()) return std::unexpected(Message("snap needs a scale name"));
            options.snap = std::string(words.next());
        } else {
            return std::unexpected(fmt::format("unexpected {} token '{}'", kind, excerpt(word)));
        }
    }
    return options;
}

}  // namespace

// The three required words go by position, so an option keyword is not recognised among them: in
// "riff 4 transpose 12", "transpose" becomes the sound and "12" is then refused as an unexpected
// motif token.
[[nodiscard]] std::expected<MotifInstance, Message> read_motif_line(std::string_view text) {
    Words words(text);
    MotifInstance motif;
    const std::string_view name = words.next();
    if (name.empty()) return std::unexpected(Message("motif needs a name"));
    const std::string_view start = words.next();
    if (start.empty()) return std::unexpected(Message("motif needs start"));
    const std::string_view sound = words.next();
    if (sound.empty()) return std::unexpected(Message("motif needs a sound"));
    // Parsed only once all three words are known to be there, so a missing sound is reported ahead
    // of a malformed start.
    VELORIN_TRY(start_value, parse_finite(start, "start"));
    VELORIN_TRY(options, read_options(words, "motif"));
    motif.motif = std::string(name);
    motif.start = *start_value;
    motif.sound = std::string(sound);
    motif.transpose = options->transpose;
    motif.tuning = std::move(options->tuning);
    motif.snap = std::move(options->snap);
    return motif;
}

// With no sound on the line, options begin at the third word: "bass 8 snap minor" gives layer
// bass, start 8 and snap minor.
[[nodiscard]] std::expected<SubtrackInstance, Message> read_subtrack_line(std::string_view text) {
    Words words(text);
    SubtrackInstance subtrack;
    const std::string_view name = words.next();
    if (name.empty()) return std::unexpected(Message("subtrack needs a name"));
    const std::string_view start = words.next();
    if (start.empty()) return std::unexpected(Message("subtrack needs start"));
    VELORIN_TRY(start_value, parse_finite(start, "start"));
    VELORIN_TRY(options, read_options(words, "subtrack"));
    subtrack.layer = std::string(name);
    subtrack.start = *start_value;
    subtrack.transpose = options->transpose;
    subtrack.tuning = std::move(options->tuning);
    subtrack.snap = std::move(options->snap);
    return subtrack;
}

[[nodiscard]] std::expected<void, Message> read_placement_override(PlacementBody& body,
                                                                   std::string_view line) {
    Words words(line);
    const std::string_view first = words.next();
    if (first.empty()) return std::unexpected(Message("empty placement override"));
    if (first == "trim") {
        const std::string_view from = words.next();
        const std::string_view count = words.next();
        if (from.empty() || count.empty())
            return std::unexpected(Message("trim needs <from> <count>"));
        VELORIN_TRY(from_value, parse_index(from, "trim from"));
        VELORIN_TRY(count_value, parse_index(count, "trim count"));
        // Checked before the store, so a line with extra words leaves `body.trim` as it was. A
        // later trim line replaces an earlier one.
        if (!words.done()) return std::unexpected(Message("trim takes only <from> <count>"));
        body.trim = PlacementTrim{*from_value, *count_value};
        return {};
    }
    if (first != "note") {
        return std::unexpected(
            fmt::format("placement override must be 'note' or 'trim', got '{}'", excerpt(first)));
    }
    const std::string_view index_token = words.next();
    if (index_token.empty()) return std::unexpected(Message("note override needs an index"));
    VELORIN_TRY(index, parse_index(index_token, "note index"));
    // Fields go straight into the override of that index, so that many short
    // lines for one note never copy what earlier lines gave it. A failing line
    // ends the whole read, so a half-applied line is never seen.
    const auto [position, added] = body.positions.try_emplace(*index, body.overrides.size());
    // The size passed to `try_emplace` is taken before the vector grows, so it is the position the
    // new element gets. For lines on notes 5, 3 and 5 again, the map holds 5 at 0 and 3 at 1, and
    // the third line finds position 0 without adding anything.
    if (added) {
        body.overrides.emplace_back();
        body.overrides.back().index = *index;
    }
    // This reference stays valid through the loop because nothing below adds to `overrides`.
    NoteOverride& change = body.overrides[position->second];
    while (!words.done()) {
        const std::string_view field = words.next();
        // Stays null when the field is not a plain number, which sends the word on to the branches
        // further down.
        std::optional<float>* number = nullptr;
        if (field == "pitch") number = &change.pitch;
        if (field == "start") number = &change.start;
        if (field == "duration") number = &change.duration;
        if (field == "glide") number = &change.glide;
        if (field == "volume") number = &change.volume;
        if (number != nullptr) {
            if (words.done())
                return std::unexpected(fmt::format("override '{}' needs a value", excerpt(field)));
            const std::string_view token = words.next();
            // Volume alone goes through `parse_number`; the other numeric fields are held to
            // `parse_finite`.
            auto value =
                field == "volume" ? parse_number(token, field) : parse_finite(token, field);
            if (!value) return std::unexpected(value.error());
            if (field == "duration" && *value < 0.0f) {
                return std::unexpected(fmt::format(
                    "override duration must not be negative, got '{}'", excerpt(token)));
            }
            *number = *value;
        } else if (field == "skip") {
            // Takes no value, so the next word is read as a field again: "skip volume 0.5" sets
            // both.
            change.skip = true;
        } else if (field == "text") {
            if (words.done())
                return std::unexpected(fmt::format("override '{}' needs a value", excerpt(field)));
            // Quoted text may hold spaces, so the parser gets the raw rest of the line instead of
            // one word. `set_rest` then resumes behind the quoted part, and more fields can
            // follow.
            const auto quoted = parse_quoted(words.rest());
            if (!quoted) return std::unexpected(Message("override text must be quoted"));
            change.text = std::string(quoted->text);
            words.set_rest(quoted->rest);
        } else if (field == "pitch-curve") {
            if (words.done())
                return std::unexpected(fmt::format("override '{}' needs a value", excerpt(field)));
            VELORIN_TRY(points, parse_point_list(words.rest()));
            change.pitch_curve = std::move(*points);
            // The point list was given everything left on the line, so emptying the rest ends the
            // loop. A pitch curve therefore has to be the last field of its line.
            words.set_rest({});
        } else {
            return std::unexpected(fmt::format("unknown override field '{}'", excerpt(field)));
        }
    }
    return {};
}

}  // namespace velorin::track
