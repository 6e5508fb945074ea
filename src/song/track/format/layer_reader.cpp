// Reading one `## name` block of the `Layers` section.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "document/text.hpp"
#include "io/propagate.hpp"
#include "song/model/files.hpp"
#include "song/model/layer.hpp"
#include "song/track/format/codecs.hpp"
#include "song/track/format/effect_reader.hpp"
#include "song/track/format/note_reader.hpp"
#include "song/track/format/placement_reader.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/format/values.hpp"

namespace velorin {

namespace {

using track::Message;
using track::Words;

template <class T>
using Result = std::expected<T, Message>;

// An unindented line whose first word is in this list is taken as a directive before it is tried
// as a note, so a sound with one of these names cannot be placed by a note line. Each name needs a
// matching branch in read_directive. The size is written by hand: a larger number than the list
// would pad the array with empty names.
constexpr std::array<std::string_view, 12> kBareDirectives{
    "pan",   "mute",   "solo",   "loop",   "root",   "scale",
    "swing", "volume", "cutoff", "effect", "tuning", "humanize"};

// The match is exact and case-sensitive, so "Pan" is not a directive here and goes on to be read
// as a note's sound name.
bool is_bare_directive(std::string_view word) {
    return std::find(kBareDirectives.begin(), kBareDirectives.end(), word) != kBareDirectives.end();
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Index of the first '@' directly followed by an ASCII letter at or after `from`.
std::size_t next_directive(std::string_view line, std::size_t from) {
    // The bound `i + 1` keeps the look at the following character inside the line. An '@' that
    // ends the line or stands before a digit or space stays part of the value. In "pan 0.5 @loop
    // 4" the result is 8.
    for (std::size_t i = from; i + 1 < line.size(); ++i) {
        if (line[i] == '@' && is_ascii_letter(line[i + 1])) return i;
    }
    return std::string_view::npos;
}

// Accepts either a fixed factor or a parameter binding with an optional scale. The layer is
// written only after the whole value has passed, so a failed directive leaves the earlier volume
// in place.
Result<void> read_volume(Layer& layer, std::string_view value) {
    Words words(value);
    if (words.done()) return std::unexpected(Message("@volume needs a value or 'param <name>'"));
    if (words.peek() == "param") {
        words.next();
        const std::string_view name = words.next();
        if (name.empty()) return std::unexpected(Message("@volume param needs a parameter name"));
        // The scale of 1 stands when no third word follows, so "param x" and "param x 1" give the
        // same binding.
        VolumeBinding binding{std::string(name), 1.0f};
        if (!words.done()) {
            VELORIN_TRY(scale, track::parse_finite(words.next(), "volume scale"));
            binding.scale = *scale;
        }
        if (!words.done()) return std::unexpected(Message("extra tokens after @volume param"));
        layer.volume = std::move(binding);
        return {};
    }
    VELORIN_TRY(factor, track::parse_number(value, "volume"));
    // The test is written as a negated range because comparisons with NaN are false: NaN therefore
    // lands in the error branch, which `factor < 0 || factor > max` would let through.
    if (!(*factor >= 0.0f && *factor <= max_layer_volume)) {
        return std::unexpected(fmt::format("volume {} must be within 0..{:g}",
                                           track::excerpt(value), max_layer_volume));
    }
    layer.volume = *factor;
    return {};
}

// Takes a fixed position or a binding that needs both end values. The usage message is built up
// front because both an empty value and a fixed position out of range return it.
Result<void> read_pan(Layer& layer, std::string_view value) {
    const Message needs = "@pan needs a value from -1 to 1 or 'param <name> <pan-at-0> <pan-at-1>'";
    Words words(value);
    if (words.done()) return std::unexpected(needs);
    if (words.peek() == "param") {
        words.next();
        const std::string_view name = words.next();
        if (name.empty()) return std::unexpected(Message("@pan param needs a parameter name"));
        PanBinding binding{std::string(name), 0.0f, 0.0f};
        VELORIN_TRY(at0, track::parse_number(words.next(), "pan at parameter 0"));
        VELORIN_TRY(at1, track::parse_number(words.next(), "pan at parameter 1"));
        if (!words.done()) return std::unexpected(Message("extra tokens after @pan param"));
        binding.at0 = *at0;
        binding.at1 = *at1;
        layer.pan = std::move(binding);
        return {};
    }
    VELORIN_TRY(pan, track::parse_number(value, "pan"));
    if (!(*pan >= -1.0f && *pan <= 1.0f)) return std::unexpected(needs);
    layer.pan = *pan;
    return {};
}

Result<void> read_cutoff(Layer& layer, std::string_view value) {
    Words words(value);
    if (words.done()) {
        return std::unexpected(Message("@cutoff needs 'param <name> <hz-at-0> <hz-at-1>'"));
    }
    // A plain number is the likely mistake here, so the message carries the value over into the
    // lowpass effect line to write instead. With "@cutoff 800" it suggests '@effect lowpass 800'.
    if (words.peek() != "param") {
        return std::unexpected(fmt::format(
            "@cutoff only takes the binding form 'param <name> <hz-at-0> <hz-at-1>'; for a fixed "
            "cutoff write '@effect lowpass {}'",
            track::excerpt(value)));
    }
    words.next();
    const std::string_view name = words.next();
    if (name.empty()) return std::unexpected(Message("@cutoff param needs a parameter name"));
    CutoffBinding binding{std::string(name), 0.0f, 0.0f};
    VELORIN_TRY(at0, track::parse_number(words.next(), "cutoff at parameter 0"));
    VELORIN_TRY(at1, track::parse_number(words.next(), "cutoff at parameter 1"));
    if (!words.done()) return std::unexpected(Message("extra tokens after @cutoff param"));
    binding.at0 = *at0;
    binding.at1 = *at1;
    layer.cutoff = std::move(binding);
    return {};
}

// Reads "<length> [skip <beats>]" into a local loop and stores it at the end, so an error in the
// skip part does not leave a half-read loop on the layer. "4 skip 1" gives length 4 and skip 1.
Result<void> read_loop(Layer& layer, std::string_view value) {
    Words words(value);
    if (words.done()) return std::unexpected(Message("loop needs a length"));
    LayerLoop loop;
    const std::string_view length_token = words.next();
    VELORIN_TRY(length, track::parse_number(length_token, "loop"));
    // A loop must have room to repeat; the player would spin on an empty one.
    if (!(*length > 0.0f) || std::isinf(*length)) {
        return std::unexpected(
            fmt::format("loop length must be a positive number of beats, got '{}'",
                        track::excerpt(length_token)));
    }
    loop.length = *length;
    if (!words.done()) {
        const std::string_view word = words.next();
        if (word != "skip")
            return std::unexpected(fmt::format("unexpected loop token '{}'", track::excerpt(word)));
        if (words.done()) return std::unexpected(Message("loop skip needs a value"));
        const std::string_view skip_token = words.next();
        VELORIN_TRY(skip, track::parse_number(skip_token, "skip"));
        // Zero is allowed here, unlike for the length. Infinity passes the comparison and so needs
        // its own test, while NaN is caught by the negation.
        if (!(*skip >= 0.0f) || std::isinf(*skip)) {
            return std::unexpected(
                fmt::format("loop skip must be zero or a positive number of beats, got '{}'",
                            track::excerpt(skip_token)));
        }
        loop.skip = *skip;
        if (!words.done()) return std::unexpected(Message("extra tokens after loop skip"));
    }
    layer.loop = loop;
    return {};
}

// Reads "<amount> [<grid>]". Without a second word the grid keeps the default that Swing gives it.
Result<void> read_swing(Layer& layer, std::string_view value) {
    Words words(value);
    Swing swing;
    const std::string_view amount_token = words.next();
    VELORIN_TRY(amount, track::parse_number(amount_token, "swing amount"));
    // Both ends are excluded, so 1 and -1 are refused while 0.99 passes. Infinity and NaN also
    // fail this test, which is why no separate check follows.
    if (!(*amount > -1.0f && *amount < 1.0f)) {
        return std::unexpected(fmt::format("swing amount {} must lie strictly between -1 and 1",
                                           track::excerpt(amount_token)));
    }
    swing.amount = *amount;
    if (!words.done()) {
        const std::string_view grid_token = words.next();
        VELORIN_TRY(grid, track::parse_number(grid_token, "swing grid"));
        if (!(*grid > 0.0f) || std::isinf(*grid)) {
            return std::unexpected(fmt::format("swing grid {} must be a positive number of beats",
                                               track::excerpt(grid_token)));
        }
        swing.grid = *grid;
    }
    if (!words.done()) return std::unexpected(Message("extra tokens after swing"));
    layer.swing = swing;
    return {};
}

// Reads "<time> [<volume>] [seed <number>]". The order is fixed, and the layer is assigned only
// once everything has been read.
Result<void> read_humanize(Layer& layer, std::string_view value) {
    Words words(value);
    Humanize humanize;
    const std::string_view time_token = words.next();
    VELORIN_TRY(time, track::parse_number(time_token, "humanize time"));
    if (!(*time >= 0.0f) || std::isinf(*time)) {
        return std::unexpected(
            fmt::format("humanize time {} must be zero or a positive number of beats",
                        track::excerpt(time_token)));
    }
    humanize.time = *time;
    // Looking ahead without consuming lets the volume be left out: in "0.02 seed 7" the word
    // "seed" stays in place for the block below, and the volume keeps its default.
    if (!words.done() && words.peek() != "seed") {
        const std::string_view volume_token = words.next();
        // The result is checked by hand instead of with VELORIN_TRY so that a stray word is
        // reported as an unexpected token, not as a malformed number.
        auto volume = track::parse_number(volume_token, "humanize volume");
        if (!volume)
            return std::unexpected(
                fmt::format("unexpected humanize token '{}'", track::excerpt(volume_token)));
        if (!(*volume >= 0.0f && *volume < 1.0f)) {
            return std::unexpected(
                fmt::format("humanize volume {} must lie in 0 up to (not including) 1",
                            track::excerpt(volume_token)));
        }
        humanize.volume = *volume;
    }
    if (!words.done()) {
        const std::string_view word = words.next();
        if (word != "seed")
            return std::unexpected(
                fmt::format("unexpected humanize token '{}'", track::excerpt(word)));
        if (words.done()) return std::unexpected(Message("humanize seed needs a number"));
        const std::string_view seed_token = words.next();
        // The limit passed here is what the narrowing cast to 32 bits below depends on; raising it
        // would let large seeds be cut off silently.
        const auto seed = track::parse_whole(seed_token, UINT32_MAX);
        if (!seed) {
            return std::unexpected(fmt::format(
                "invalid humanize seed '{}': expected a whole number", track::excerpt(seed_token)));
        }
        humanize.seed = static_cast<std::uint32_t>(*seed);
        if (!words.done()) return std::unexpected(Message("extra tokens after humanize seed"));
    }
    layer.humanize = humanize;
    return {};
}

// Serves both '@' pieces and bare lines, so the two spellings accept the same keys and values.
// Effects are appended in the order they are read; for the other keys a later directive replaces
// the earlier one.
Result<void> read_directive(Layer& layer, std::string_view key, std::string_view value) {
    if (key == "volume") return read_volume(layer, value);
    if (key == "pan") return read_pan(layer, value);
    if (key == "cutoff") return read_cutoff(layer, value);
    if (key == "mute" || key == "solo") {
        VELORIN_TRY(flag, track::parse_bool(value, key));
        (key == "mute" ? layer.mute : layer.solo) = *flag;
        return {};
    }
    if (key == "loop") return read_loop(layer, value);
    if (key == "root") {
        VELORIN_TRY(root, track::parse_number(value, "root"));
        layer.root = *root;
        return {};
    }
    if (key == "tuning") {
        // The text is copied because `value` is only a view into the line. The tuning, like the
        // scale below, is stored as written and its content is not checked here.
        layer.tuning = std::string(value);
        return {};
    }
    if (key == "scale") {
        layer.scale = std::string(value);
        return {};
    }
    if (key == "effect") {
        VELORIN_TRY(effect, track::read_effect(value));
        layer.effects.push_back(std::move(*effect));
        return {};
    }
    if (key == "swing") return read_swing(layer, value);
    if (key == "humanize") return read_humanize(layer, value);
    return std::unexpected(fmt::format("unknown layer directive '{}'", track::excerpt(key)));
}

// Every "@key value" piece of the line from `from` on.
Result<void> read_directives(Layer& layer, std::string_view line, std::size_t from) {
    std::size_t begin = from;
    // `begin` stands on an '@' at the start of each round. In "@mute on @pan 0.5" the first round
    // finds the next directive at 9 and cuts the 8 characters "mute on " after the '@'. When no
    // directive follows, `end` is npos, which is larger than the line and ends the loop.
    while (begin < line.size()) {
        const std::size_t end = next_directive(line, begin + 1);
        Words piece(line.substr(begin + 1, end == std::string_view::npos ? end : end - begin - 1));
        const std::string_view key = piece.next();
        // The first error stops the line, but directives to its left have already been applied to
        // the layer. That does no harm in parse, which returns the error and drops the layer.
        if (auto ok = read_directive(layer, key, piece.rest()); !ok) return ok;
        begin = end;
    }
    return {};
}

// The first word is the sound and the rest is the note body: "kick 0 60 1" is sound "kick" at
// start 0 with pitch 60 and duration 1. A note is added only on success, which parse relies on
// when it later takes the last note.
Result<void> read_note_line(Layer& layer, std::string_view line) {
    Words words(line);
    const std::string_view sound = words.next();
    if (sound.empty()) return std::unexpected(Message("empty track line"));
    // Checked before the body so that a line naming an audio file gets advice on sampler sounds
    // and not an error about its numbers.
    if (is_audio_filename(sound)) {
        return std::unexpected(fmt::format(
            "audio clips were replaced by sampler sounds: define '<name>: sample \"{}\"' under "
            "'# Sounds' and place it as a note",
            sound));
    }
    VELORIN_TRY(note, track::read_note_body(words.rest(), "note"));
    note->sound = std::string(sound);
    layer.notes.push_back(std::move(*note));
    return {};
}

// Floats in total order (as the bits of an IEEE value compare).
std::int32_t total_order_key(float value) {
    // For a negative value the shift gives all ones, so the 31 bits below the sign are flipped and
    // larger magnitudes sort lower; other values keep their bits. -0.0 becomes -1 and +0.0 stays
    // 0, so the two zeros have a defined order.
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits ^ ((bits >> 31) & 0x7FFFFFFF);
}

}  // namespace

// Goes through the lines once, choosing a reader by the first character, the indentation and the
// first word, and stops at the first error. Input with no lines or only blank ones yields a
// default layer.
std::expected<Layer, ParseError> SectionCodec<Layer>::parse(const Lines& lines) {
    Layer layer;
    // Tells which entry the indented lines that follow belong to. Blank lines and directives leave
    // it alone, so a curve may still follow its note after a directive in between.
    enum class Last { Nothing, Note, Motif, Subtrack } last = Last::Nothing;
    std::optional<track::PlacementBody> placement;  // of the latest motif or subtrack
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        const std::string_view raw = lines[i];
        const std::string_view line = trim(raw);
        // Besides skipping blanks, this makes both `line.front()` and `raw.front()` below valid.
        if (line.empty()) continue;
        Result<void> done;
        // Tested before indentation, so an indented '@' line is a directive as well.
        if (line.front() == '@') {
            done = read_directives(layer, line, 0);
        } else if (raw.front() == ' ' || raw.front() == '\t') {
            // Indentation decides the meaning of "volume": indented it is a curve of the last
            // note, unindented it is the layer's directive. After a motif or subtrack an indented
            // curve is an error, not an override.
            if (track::is_note_curve(line)) {
                if (last != Last::Note) {
                    return std::unexpected(velorin::ParseError::section_at(
                        number,
                        track::LayerBodyError{track::LayerBodyError::Kind::CurveWithoutNote}));
                }
                // The last element is the note read most recently because sorting waits until the
                // loop is over. Sorting earlier would attach curves to the wrong note.
                done = track::read_note_curve(layer.notes.back(), line);
            } else {
                if (last != Last::Motif && last != Last::Subtrack) {
                    return std::unexpected(velorin::ParseError::section_at(
                        number, track::LayerBodyError{
                                    track::LayerBodyError::Kind::OverrideWithoutPlacement}));
                }
                // Built at the first override line and reused for the rest of the run. Each new
                // note, motif or subtrack resets it, so an override never goes to a body made for
                // an earlier entry.
                if (!placement) {
                    if (last == Last::Motif) {
                        placement.emplace(track::PlacementBody{
                            layer.motifs.back().overrides, layer.motifs.back().trim, {}});
                    } else {
                        placement.emplace(track::PlacementBody{
                            layer.subtracks.back().overrides, layer.subtracks.back().trim, {}});
                    }
                }
                done = track::read_placement_override(*placement, line);
            }
        } else {
            Words words(line);
            const std::string_view first = words.next();
            if (is_bare_directive(first)) {
                // The bare directive's value ends where an '@' directive begins. For "pan 0.5
                // @loop 4" the value is the 5 characters after "pan", and the rest goes to
                // read_directives from index 8.
                const std::size_t end = next_directive(line, 0);
                Words value(line.substr(first.size(),
                                        end == std::string_view::npos ? end : end - first.size()));
                done = read_directive(layer, first, value.rest());
                if (done && end != std::string_view::npos) done = read_directives(layer, line, end);
            } else if (first == "motif") {
                auto motif = track::read_motif_line(words.rest());
                if (motif) {
                    layer.motifs.push_back(std::move(*motif));
                    last = Last::Motif;
                    placement.reset();
                } else {
                    done = std::unexpected(motif.error());
                }
            } else if (first == "subtrack") {
                auto subtrack = track::read_subtrack_line(words.rest());
                if (subtrack) {
                    layer.subtracks.push_back(std::move(*subtrack));
                    last = Last::Subtrack;
                    placement.reset();
                } else {
                    done = std::unexpected(subtrack.error());
                }
            } else {
                // Whatever matched no keyword is read as a note, so a misspelt bare directive is
                // reported as a faulty note line.
                done = read_note_line(layer, line);
                if (done) {
                    last = Last::Note;
                    placement.reset();
                }
            }
        }
        // The readers return messages without a position; the line number, counted from 1, is
        // added here.
        if (!done) return std::unexpected(track::at_line(number, done.error()));
    }
    // Stability keeps notes with equal starts in file order: starts 4, 0, 4 become 0, then the
    // first 4, then the second.
    std::stable_sort(layer.notes.begin(), layer.notes.end(), [](const Note& a, const Note& b) {
        return total_order_key(a.start) < total_order_key(b.start);
    });
    return layer;
}

}  // namespace velorin
