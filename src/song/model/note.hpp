#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "song/model/curve.hpp"
#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// One piece of a note's pitch trajectory: the pitch moves by `change` steps
// over `length` beats with the given shape.
struct NoteSegment {
    float change = 0.0f;  // steps
    float length = 0.0f;  // beats
    Curve curve = kEase;

    bool operator==(const NoteSegment&) const = default;
};

// Play only part of a sampled sound (seconds into the recording).
struct NoteClip {
    float start = 0.0f;
    std::optional<float> end;

    bool operator==(const NoteClip&) const = default;
};

struct NoteOverride;

// One note of a layer or motif.
//
// The pitch trajectory is `segments` followed by a final segment whose length
// is `length` (the stored duration) and whose change and curve are
// `final_change` and `final_curve`. A note of constant pitch has no segments,
// final change 0 and curve ease.
struct Note {
    std::string sound;    // a Sound, a standard waveform or a sampler sound
    float start = 0.0f;   // beats from the start of the song or motif
    float pitch = 0.0f;   // steps of the layer's tuning
    float length = 0.0f;  // beats: the final segment's length
    float volume = 1.0f;
    float pan = 0.0f;  // -1 (left) to 1 (right), added to the layer's pan
    std::vector<NoteSegment> segments;
    float final_change = 0.0f;
    Curve final_curve = kEase;
    // x = fraction of the note's length (0..1), y = volume factor; empty = constant.
    std::vector<WavePoint> volume_curve;
    std::optional<std::string> text;  // sung text for voice sounds
    std::optional<NoteClip> clip;
    std::optional<Arpeggio> arpeggio;
    std::vector<float> chord;  // extra step offsets sounded with the note
    std::uint32_t repeat = 1;

    // Total length in beats: the stored duration plus every listed segment.
    float duration() const;

    // Rebuilds the trajectory from points whose x is a fraction of the total
    // length and whose y is a pitch offset in steps.
    void set_pitch_curve(std::span<const WavePoint> points);

    // Sets the total length, scaling every segment so the pitch shape is kept.
    void set_duration(float total);

    // Applies the fields a placement overrides (skip is the caller's business).
    void apply_override(const NoteOverride& change);

    // The pitch curve as points over the note's length (offsets from `pitch`);
    // empty for a note of constant pitch. Inverse of `set_pitch_curve` for the
    // point lists it produces.
    std::vector<WavePoint> pitch_curve() const;

    bool operator==(const Note&) const = default;
};

// A change to one note of a placed motif or subtrack.
struct NoteOverride {
    std::uint32_t index = 0;
    std::optional<float> pitch;
    std::optional<float> start;
    std::optional<float> duration;
    std::optional<float> glide;
    std::optional<float> volume;
    bool skip = false;  // drop the note
    std::optional<std::string> text;
    std::optional<std::vector<WavePoint>> pitch_curve;

    bool operator==(const NoteOverride&) const = default;
};

// Keeps only the notes with index from .. from + count - 1 of a placement.
struct PlacementTrim {
    std::uint32_t from = 0;
    std::uint32_t count = 0;

    bool operator==(const PlacementTrim&) const = default;
};

// A motif placed in a layer.
struct MotifInstance {
    std::string motif;
    std::string sound;
    float start = 0.0f;      // beats
    float transpose = 0.0f;  // steps
    std::optional<std::string> tuning;
    std::optional<std::string> snap;  // scale name
    std::vector<NoteOverride> overrides;
    std::optional<PlacementTrim> trim;

    const NoteOverride* override_for(std::uint32_t index) const;
    bool operator==(const MotifInstance&) const = default;
};

// Another layer's material placed inside a layer.
struct SubtrackInstance {
    std::string layer;
    float start = 0.0f;      // beats
    float transpose = 0.0f;  // steps
    std::optional<std::string> tuning;
    std::optional<std::string> snap;
    std::vector<NoteOverride> overrides;
    std::optional<PlacementTrim> trim;

    const NoteOverride* override_for(std::uint32_t index) const;
    bool operator==(const SubtrackInstance&) const = default;
};

// Pitch curve of a glide: (0, 0) with `curve` and (1, offset) linear; none
// when the offset is 0.
std::vector<WavePoint> ramp_curve(float offset, Curve curve = kEase);

// Volume curve of a vol-ramp: (0, 1) with `curve` and (1, target) linear;
// none when the target is 1.
std::vector<WavePoint> volume_ramp(float target, Curve curve = kEase);

}  // namespace velorin
