#pragma once
// The small song-level entry types: snapshots of parameter values, subtitle
// tracks, drawn waves and reverb presets.
#include <map>
#include <string>
#include <vector>

#include "song/model/subtitle.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// An entry of `Snapshots`: parameter values, read and kept but never applied.
struct Snapshot {
    std::map<std::string, float, std::less<>> values;

    bool operator==(const Snapshot&) const = default;
};

// An entry of `Subtitles`: texts at beats, sorted by beat.
struct SubtitleTrack {
    std::vector<Subtitle> subtitles;

    bool operator==(const SubtitleTrack&) const = default;
};

// An entry of `Waves`: one period of a drawn waveform (x in 0..1).
struct Wave {
    std::vector<WavePoint> points;

    bool operator==(const Wave&) const = default;
};

// An entry of `Reverb`: a named reverb setting that layer effects refer to.
struct ReverbPreset {
    float room_size = 0.5f;  // 0..1
    float decay = 0.7f;      // 0..1
    float mix = 0.4f;        // 0..1
    float predelay = 0.01f;  // seconds, >= 0

    bool operator==(const ReverbPreset&) const = default;
};

}  // namespace velorin
