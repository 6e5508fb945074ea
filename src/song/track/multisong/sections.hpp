#pragma once
// The small song-level entry types: snapshots of parameter values, subtitle
// tracks, drawn waves and reverb presets.
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/text.hpp"
#include "song/note/subtitle.hpp"
#include "song/note/wave_point.hpp"

namespace velorin {

// An entry of `Snapshots`: parameter values, read and kept but never applied.
struct Snapshot {
    std::map<std::string, float, std::less<>> values;

    static std::expected<Snapshot, ParseError> parse(const Lines& lines);
    void serialize(std::string& out) const;
    void rename_references(const RenameMap&) {}
    bool operator==(const Snapshot&) const = default;
};

// An entry of `Subtitles`: texts at beats, sorted by beat.
struct SubtitleTrack {
    std::vector<Subtitle> subtitles;

    static std::expected<SubtitleTrack, ParseError> parse(const Lines& lines);
    void serialize(std::string& out) const;
    void rename_references(const RenameMap&) {}
    bool operator==(const SubtitleTrack&) const = default;
};

// An entry of `Waves`: one period of a drawn waveform (x in 0..1).
struct Wave {
    std::vector<WavePoint> points;

    static std::expected<Wave, ParseError> parse(const Lines& lines);
    void serialize(std::string& out) const;
    void rename_references(const RenameMap&) {}
    bool operator==(const Wave&) const = default;
};

// An entry of `Reverb`: a named reverb setting that layer effects refer to.
struct ReverbPreset {
    float room_size = 0.5f;  // 0..1
    float decay = 0.7f;      // 0..1
    float mix = 0.4f;        // 0..1
    float predelay = 0.01f;  // seconds, >= 0

    static std::expected<ReverbPreset, ParseError> parse(const Lines& lines);
    void serialize(std::string& out) const;
    void rename_references(const RenameMap&) {}
    bool operator==(const ReverbPreset&) const = default;
};

}  // namespace velorin
