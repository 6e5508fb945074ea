/*
 * Reads and writes the small song-level entries: snapshots, subtitles, waves and reverb presets.
 * The parsers share one pattern: skip blank lines, split or parse the trimmed line, and stop at
 * the first bad one with its line number. What differs is how each treats order, duplicates and
 * range: values are replaced, sorted, rejected or clamped. The serializers write one line per item
 * in the form the parsers accept.
 */
#include "song/track/multisong/sections.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>

#include "song/track/format/codecs.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/line_error.hpp"
#include "song/track/multisong/points.hpp"
#include "song/track/multisong/values.hpp"
#include "song/track/serialize/number.hpp"

namespace velorin {

namespace {

using multisong::LineError;

std::unexpected<ParseError> at(std::size_t index, std::string message) {
    return std::unexpected(multisong::to_parse_error(LineError{index + 1, std::move(message)}));
}

// Clamps into 0..1; NaN becomes 0.
float clamp_unit(float value) {
    // Every comparison with NaN is false, so testing for "greater than zero" first sends it to the
    // 0 branch.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

}  // namespace

std::expected<Snapshot, ParseError> SectionCodec<Snapshot>::parse(const Lines& lines) {
    Snapshot snapshot;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty()) continue;
        const auto [name, rest] = split_key_value(line);
        const std::string_view value = trim(rest);
        if (value.empty()) return at(i, "snapshot entry needs '<param> <value>'");
        const auto number = multisong::finite(value, "snapshot value");
        if (!number)
            return at(i, fmt::format("invalid snapshot value '{}'", track::excerpt(value)));
        // A name given twice keeps its last value and is not an error.
        snapshot.values.insert_or_assign(std::string(name), *number);
    }
    return snapshot;
}

void SectionCodec<Snapshot>::serialize(std::string& out, const Snapshot& snapshot) {
    for (const auto& [name, value] : snapshot.values) out += name + " " + trim_float(value) + "\n";
}

std::expected<SubtitleTrack, ParseError> SectionCodec<SubtitleTrack>::parse(const Lines& lines) {
    SubtitleTrack track;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty()) continue;
        const auto [beat_text, rest] = split_key_value(line);
        const auto beat = multisong::finite(beat_text, "subtitle beat");
        if (!beat) return at(i, beat.error());
        // A beat with no text after it is accepted and stored with an empty string; the serializer
        // then writes the beat alone, which reads back the same.
        track.subtitles.push_back(Subtitle{*beat, std::string(trim(rest))});
    }
    // Entries may be written in any order. The stable sort keeps subtitles on the same beat in
    // written order: beats 4, 2, 4 become 2, 4, 4 with the first 4 still ahead of the second.
    // strong_order gives floats a total order, which the sort requires.
    std::stable_sort(
        track.subtitles.begin(), track.subtitles.end(),
        [](const Subtitle& a, const Subtitle& b) { return std::strong_order(a.beat, b.beat) < 0; });
    return track;
}

void SectionCodec<SubtitleTrack>::serialize(std::string& out, const SubtitleTrack& track) {
    for (const Subtitle& subtitle : track.subtitles) {
        out += trim_float(subtitle.beat);
        if (!subtitle.text.empty()) out += " " + subtitle.text;
        out += '\n';
    }
}

std::expected<Wave, ParseError> SectionCodec<Wave>::parse(const Lines& lines) {
    Wave wave;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty()) continue;
        auto point = multisong::point(line);
        if (!point) return at(i, point.error());
        // Equal x is allowed, so "0.5 0" followed by "0.5 1" forms a vertical step; only a move to
        // the left is refused.
        if (!wave.points.empty() && point->x < wave.points.back().x) {
            return at(i, "wave vertices must run in non-decreasing x");
        }
        wave.points.push_back(*point);
    }
    return wave;
}

void SectionCodec<Wave>::serialize(std::string& out, const Wave& wave) {
    for (const WavePoint& point : wave.points) out += multisong::point_text(point) + "\n";
}

std::expected<ReverbPreset, ParseError> SectionCodec<ReverbPreset>::parse(const Lines& lines) {
    ReverbPreset preset;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty()) continue;
        const auto [key, rest] = split_key_value(line);
        const std::string_view value = trim(rest);
        // Picks the field the key names, so one number check serves all four. A repeated key
        // overwrites the earlier value, and a key that is absent leaves the preset's default.
        float* field = key == "room_size"  ? &preset.room_size
                       : key == "decay"    ? &preset.decay
                       : key == "mix"      ? &preset.mix
                       : key == "predelay" ? &preset.predelay
                                           : nullptr;
        if (field == nullptr)
            return at(i, fmt::format("unknown reverb key '{}'", track::excerpt(key)));
        const auto number = multisong::finite(value, "reverb value");
        if (!number) return at(i, fmt::format("invalid reverb value '{}'", track::excerpt(value)));
        *field = *number;
    }
    // Out-of-range numbers are adjusted after the loop instead of being reported: "mix 1.5"
    // becomes 1 and "decay -0.2" becomes 0. The delay is bounded only from below.
    preset.room_size = clamp_unit(preset.room_size);
    preset.decay = clamp_unit(preset.decay);
    preset.mix = clamp_unit(preset.mix);
    // A NaN delay counts as none, like a negative one.
    preset.predelay = preset.predelay > 0.0f ? preset.predelay : 0.0f;
    return preset;
}

// Writes all four keys even when they hold defaults, so the text does not depend on what the
// defaults are.
void SectionCodec<ReverbPreset>::serialize(std::string& out, const ReverbPreset& preset) {
    out += "room_size " + trim_float(preset.room_size) + "\n";
    out += "decay " + trim_float(preset.decay) + "\n";
    out += "mix " + trim_float(preset.mix) + "\n";
    out += "predelay " + trim_float(preset.predelay) + "\n";
}

}  // namespace velorin
