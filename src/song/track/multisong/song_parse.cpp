// Reading a song block of the `Songs` section.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "song/track/format/codecs.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/line_error.hpp"
#include "song/track/multisong/song.hpp"
#include "song/track/multisong/values.hpp"

namespace velorin {

namespace {

using multisong::LineError;
using Words = std::vector<std::string_view>;
// A reader returns either its value or a bare message without a position. `parse` alone knows
// which line it is on, and adds the number when it turns the message into a ParseError.
template <class T>
using Result = std::expected<T, std::string>;
using Done = std::expected<void, std::string>;

// Returns only the error half, which converts to `Done` as well as to a `Result` of another type,
// so a reader can pass on a message from a step with a different value type.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// The tempo map `<beat> <bpm> [curve], ...`.
Result<std::vector<WavePoint>> tempo_map(std::string_view value) {
    std::vector<WavePoint> points;
    std::size_t start = 0;
    // The bound is `<=` so that an empty piece after a trailing comma is still read and refused.
    // In "0 120, 8 140" the comma is at 5 and the second piece starts at 6; with no comma left,
    // `start` becomes 13, past the size of 12, and the loop ends. In "0 120," `start` becomes 6,
    // equal to the size, and the empty piece fails the word count.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const Words words = split_words(value.substr(start, comma - start));
        start = comma + 1;
        if (words.size() < 2) return fail("tempo map points need a beat ≥ 0 and a bpm > 0");
        // Catches points that run together: in "0 120 8 140, 16 90" the first piece has four
        // words, so the message speaks of the commas.
        if (words.size() > 3)
            return fail(
                "@tempo takes <start> [<end>]; a tempo map separates its points with commas");
        auto beat = multisong::finite(words[0], "tempo map beat");
        if (!beat) return fail(beat.error());
        auto bpm = multisong::finite(words[1], "tempo map bpm");
        if (!bpm) return fail(bpm.error());
        if (!(*beat >= 0.0f) || !(*bpm > 0.0f))
            return fail("tempo map points need a beat ≥ 0 and a bpm > 0");
        WavePoint point{*beat, *bpm, kEase};
        if (words.size() == 3) {
            auto shape = multisong::curve(words[2]);
            if (!shape) return fail(shape.error());
            point.curve = *shape;
        }
        // Equal beats pass: "8 120, 8 140" is accepted, "8 120, 4 140" is refused.
        if (!points.empty() && point.x < points.back().x)
            return fail("tempo map beats must not decrease");
        points.push_back(point);
    }
    return points;
}

// Tries `param <name> [scale]` first, then a tempo map if the value holds a comma, then one or two
// plain tempos. Binding and tempo are separate fields: a binding leaves `song.tempo` as it was,
// while a tempo clears an earlier binding, so the last @tempo line decides whether one remains.
// The song changes only after the whole value has been read.
Done read_tempo(Song& song, std::string_view value) {
    const Words words = split_words(value);
    if (words.empty()) return fail("@tempo needs a value or 'param <name>'");
    if (words[0] == "param") {
        if (words.size() < 2) return fail("@tempo param needs a parameter name");
        TempoBinding binding{std::string(words[1]), 1.0f};
        if (words.size() >= 3) {
            auto scale = multisong::finite(words[2], "tempo scale");
            if (!scale) return fail(scale.error());
            binding.scale = *scale;
        }
        song.tempo_binding = std::move(binding);
        return {};
    }
    if (value.find(',') != std::string_view::npos) {
        auto points = tempo_map(value);
        if (!points) return fail(points.error());
        song.tempo.value = std::move(*points);
    } else {
        if (words.size() > 2)
            return fail(
                "@tempo takes <start> [<end>]; a tempo map separates its points with commas");
        // As in a tempo map, a tempo must be above 0 bpm.
        const auto bpm = [](std::string_view token, std::string_view label) -> Result<float> {
            auto value = multisong::finite(token, label);
            if (!value) return fail(value.error());
            if (!(*value > 0.0f)) {
                return fail(fmt::format("{} {} must be a positive number of beats per minute",
                                        label, track::excerpt(token)));
            }
            return *value;
        };
        auto start = bpm(words[0], "tempo");
        if (!start) return fail(start.error());
        // One tempo is stored as a ramp with equal ends: "120" gives 120 to 120, "120 140" gives
        // 120 to 140.
        float end = *start;
        if (words.size() == 2) {
            auto parsed = bpm(words[1], "end tempo");
            if (!parsed) return fail(parsed.error());
            end = *parsed;
        }
        song.tempo.value = TempoRamp{*start, end};
    }
    song.tempo_binding.reset();
    return {};
}

// The beat unit is 4 when left out, so "3" is stored as 3 and 4, and "6 8" as 6 and 8. A later
// signature line replaces an earlier one.
Done read_signature(Song& song, std::string_view value) {
    const Words words = split_words(value);
    if (words.empty()) return fail("@signature needs <beats_per_bar> [beat_unit]");
    if (words.size() > 2) return fail("@signature takes only <beats_per_bar> [beat_unit]");
    auto beats = multisong::positive_integer(words[0], "beats_per_bar");
    if (!beats) return fail(beats.error());
    Signature signature{*beats, 4};
    if (words.size() == 2) {
        auto unit = multisong::positive_integer(words[1], "beat_unit");
        if (!unit) return fail(unit.error());
        signature.beat_unit = *unit;
    }
    song.signature = signature;
    return {};
}

Done read_param(Song& song, std::string_view value) {
    const Words words = split_words(value);
    if (words.empty()) return fail("@param needs a name");
    if (words.size() > 2) return fail("@param takes only <name> [default]");
    float initial = 0.0f;
    if (words.size() == 2) {
        auto parsed = multisong::finite(words[1], "param default");
        if (!parsed) return fail(parsed.error());
        initial = *parsed;
    }
    // Unlike a marker, a parameter may be named twice; the later default wins, and it is 0 when
    // none is written.
    song.params.insert_or_assign(std::string(words[0]), initial);
    return {};
}

// `names` holds the marker names read so far, so a long list of markers is
// checked for repeats without a scan per marker.
Done read_marker(Song& song, std::string_view value, std::unordered_set<std::string>& names) {
    const auto [beat_text, rest] = split_key_value(value);
    if (beat_text.empty()) return fail("@marker needs a beat");
    auto beat = multisong::finite(beat_text, "marker beat");
    if (!beat) return fail(beat.error());
    const std::string_view name = trim(rest);
    if (name.empty()) return fail("@marker needs a name");
    // `song_position` takes text that reads as a number for a beat, so such a marker could not be
    // reached by name. Infinities count as numbers here too, which rules out "inf" as a name.
    if (multisong::is_number(name)) {
        return fail(fmt::format(
            "marker name '{}' is a number, which a jump target could not tell apart from a beat",
            track::excerpt(name)));
    }
    // The insertion is also the check: `second` is false when the name was already present. This
    // works only because `parse` passes the same set for each line of the song.
    if (!names.emplace(name).second)
        return fail(fmt::format("marker '{}' is defined twice in this song", name));
    song.markers.push_back(Marker{std::string(name), *beat});
    return {};
}

// `i` is the index of the source, the word after `if`, and exactly three words must remain from
// there. Each `++i` is tested against the size before the word is read. "plays >= 3" gives the
// source "plays" and the value 3.
Result<JumpCondition> read_condition(const Words& words, std::size_t i) {
    if (i >= words.size()) return fail("condition needs a source");
    JumpCondition condition{std::string(words[i]), Comparison::Equal, 0.0f};
    if (++i >= words.size()) return fail("condition needs a comparison");
    const auto comparison = comparison_from_text(words[i]);
    if (!comparison) return fail(fmt::format("unknown comparison '{}'", track::excerpt(words[i])));
    condition.comparison = *comparison;
    if (++i >= words.size()) return fail("condition needs a value");
    // "plays" is compared with a count, so "2.5" is refused. Other sources are read with `number`
    // rather than `finite`, so an infinite value is accepted for them.
    if (condition.source == "plays") {
        const auto plays = multisong::whole_number(words[i]);
        if (!plays)
            return fail(fmt::format("plays condition needs a whole number, got '{}'",
                                    track::excerpt(words[i])));
        condition.value = static_cast<float>(*plays);
    } else {
        auto value = multisong::number(words[i], "condition value");
        if (!value) return fail(value.error());
        condition.value = *value;
    }
    // `i` now stands on the value. A clause written after the condition ends up here, which is why
    // `if` has to come last.
    if (i + 1 < words.size()) return fail("extra tokens after condition");
    return condition;
}

// The clauses after a jump target, starting at words[i].
Done read_clauses(Jump& jump, const Words& words, std::size_t i, std::string_view key) {
    // Clauses are optional but their order is fixed: skip, tempo, via, if. Each is looked for once
    // while `i` only moves forward, so "via fill sound bell tempo 90" fails with "expected 'if',
    // got 'tempo'". The lambda does not check `k`, so test it against the size first.
    const auto is_keyword = [&](std::size_t k) {
        return words[k] == "tempo" || words[k] == "via" || words[k] == "if";
    };
    // The skip has no keyword, so a word here that starts no other clause must be one. A
    // misspelled keyword is therefore reported as an invalid skip number.
    if (i < words.size() && !is_keyword(i)) {
        auto skip = multisong::finite(words[i], fmt::format("{} skip", key));
        if (!skip) return fail(skip.error());
        jump.skip = *skip;
        ++i;
    }
    if (i < words.size() && words[i] == "tempo") {
        if (++i >= words.size()) return fail(fmt::format("{} 'tempo' needs a value", key));
        std::string_view text = words[i++];
        constexpr std::string_view times = "\xc3\x97";  // U+00D7
        if (text.starts_with(times) || text.starts_with('*')) {
            // The multiplication sign is two bytes in UTF-8 and '*' is one. "*1.5" becomes a Carry
            // with factor 1.5, while a plain "140" becomes an Absolute tempo.
            text.remove_prefix(text.starts_with('*') ? 1 : times.size());
            auto factor = multisong::finite(text, "jump tempo carry factor");
            if (!factor) return fail(factor.error());
            jump.tempo = JumpTempo{JumpTempo::Kind::Carry, *factor};
        } else {
            auto bpm = multisong::finite(text, "jump tempo");
            if (!bpm) return fail(bpm.error());
            jump.tempo = JumpTempo{JumpTempo::Kind::Absolute, *bpm};
        }
    }
    if (i < words.size() && words[i] == "via") {
        if (++i >= words.size()) return fail(fmt::format("{} 'via' needs a motif name", key));
        // Both names are required: "via fill sound bell" stores "fill" and "bell", and leaving out
        // the sound part is an error.
        JumpTransition transition{std::string(words[i++]), {}};
        if (i >= words.size()) return fail(fmt::format("{} 'via' needs 'sound <name>'", key));
        if (words[i] != "sound")
            return fail(fmt::format("expected 'sound', got '{}'", track::excerpt(words[i])));
        if (++i >= words.size()) return fail(fmt::format("{} 'via sound' needs a sound name", key));
        transition.sound = std::string(words[i++]);
        jump.transition = std::move(transition);
    }
    if (i < words.size()) {
        if (words[i] != "if")
            return fail(fmt::format("expected 'if', got '{}'", track::excerpt(words[i])));
        auto condition = read_condition(words, i + 1);
        if (!condition) return fail(condition.error());
        jump.condition = std::move(*condition);
    }
    return {};
}

// Word 0 is the target, so the clauses start at 1. The target is kept as text and not compared
// with the markers, so it may name one defined on a later line.
Done read_jump(Song& song, std::string_view value) {
    const Words words = split_words(value);
    if (words.empty()) return fail("@jump needs a target");
    Jump jump{std::string(words[0]), {}, {}, {}, {}};
    if (auto done = read_clauses(jump, words, 1, "jump"); !done) return done;
    song.jumps.push_back(std::move(jump));
    return {};
}

// Word 0 is the position and word 1 the target, so the clauses start at 2. "16 intro 4" gives beat
// 16, target "intro" and skip 4.
Done read_jump_at(Song& song, std::string_view value) {
    const Words words = split_words(value);
    if (words.empty()) return fail("@jump-at needs a beat or marker name");
    if (words.size() < 2) return fail("@jump-at needs a target");
    JumpAt timed{song_position(words[0]), Jump{std::string(words[1]), {}, {}, {}, {}}};
    if (auto done = read_clauses(timed.jump, words, 2, "jump-at"); !done) return done;
    song.timed_jumps.push_back(std::move(timed));
    return {};
}

// The leading '@' is optional. A repeated `length` or `seed` overwrites the earlier value, while
// markers, jumps and layers add up in the order they are written.
Done read_line(Song& song, std::string_view line, std::unordered_set<std::string>& marker_names) {
    if (line.starts_with('@')) line.remove_prefix(1);
    const auto [word, rest] = split_key_value(line);
    const std::string_view value = trim(rest);
    if (word == "tempo") return read_tempo(song, value);
    if (word == "signature") return read_signature(song, value);
    if (word == "length") {
        auto length = multisong::finite(value, "length");
        if (!length) return fail(length.error());
        song.length = *length;
        return {};
    }
    if (word == "seed") {
        const auto seed = multisong::whole_number(value);
        if (!seed) return fail(fmt::format("invalid seed '{}'", track::excerpt(value)));
        song.seed = *seed;
        return {};
    }
    if (word == "param") return read_param(song, value);
    if (word == "marker") return read_marker(song, value, marker_names);
    if (word == "jump") return read_jump(song, value);
    if (word == "jump-at") return read_jump_at(song, value);
    if (word == "layer") {
        song.layers.emplace_back(value);
        return {};
    }
    // Recognised only to say where the directive belongs, instead of calling it unknown.
    if (word == "import")
        return fail("'import' (or '@import') belongs in the document header, not inside a song");
    return fail(fmt::format("unknown global directive '{}'", track::excerpt(word)));
}

}  // namespace

// The first line that fails ends the reading, and the partly filled song is dropped with it.
std::expected<Song, ParseError> SectionCodec<Song>::parse(const Lines& lines) {
    Song song;
    std::unordered_set<std::string> marker_names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty()) continue;
        if (auto done = read_line(song, line, marker_names); !done) {
            // Skipped blank lines still advance `i`, so the number is the line's place in `lines`,
            // counted from 1.
            return std::unexpected(
                multisong::to_parse_error(LineError{i + 1, std::move(done.error())}));
        }
    }
    // Markers may come in any order in the text but are stored by beat. The stable sort keeps
    // markers on the same beat in written order.
    std::stable_sort(
        song.markers.begin(), song.markers.end(),
        [](const Marker& a, const Marker& b) { return std::strong_order(a.beat, b.beat) < 0; });
    return song;
}

}  // namespace velorin
