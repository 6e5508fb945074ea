#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/model/curve.hpp"

namespace velorin {

// One envelope stage: its length in seconds (0 = stage absent) and its shape.
struct Envelope {
    float duration = 0.0f;
    Curve curve = kEase;

    bool operator==(const Envelope&) const = default;
};

// Vibrato or tremolo of a sound; active when depth > 0.
struct Modulation {
    float rate = 0.0f;  // Hz
    float depth = 0.0f;
    std::string shape;  // waveform name; empty means sine

    bool active() const { return depth > 0.0f; }
    bool operator==(const Modulation&) const = default;
};

// One additive partial.
struct Harmonic {
    std::string waveform;  // a standard waveform or the name of a drawn wave
    float ratio = 1.0f;    // to the note frequency
    float amplitude = 0.0f;
    float duty = 0.0f;  // pulse width 0..1; 0 = the waveform's default

    bool operator==(const Harmonic&) const = default;
};

// Which recording a sampled sound uses for which pitches.
struct SampleZone {
    bool is_file = false;  // true: name is a quoted file path; false: a Samples entry name
    std::string name;
    float low = -std::numeric_limits<float>::infinity();  // inclusive
    float high = std::numeric_limits<float>::infinity();  // inclusive
    // 0: the recording's channels mixed; n: its n-th channel alone (the
    // channels mixed when it has fewer).
    std::uint32_t channel = 0;

    bool covers_all() const;
    bool covers(float pitch) const { return pitch >= low && pitch <= high; }
    bool operator==(const SampleZone&) const = default;
};

enum class VoiceParameter { FormantShift, Tilt, Breathiness, Vibrato };

// "formant-shift", "tilt", "breathiness", "vibrato".
std::string_view voice_parameter_name(VoiceParameter kind);

struct VoiceOverride {
    VoiceParameter kind = VoiceParameter::FormantShift;
    float value = 0.0f;

    bool operator==(const VoiceOverride&) const = default;
};

struct VoiceBlend {
    std::string preset;
    float weight = 0.0f;

    bool operator==(const VoiceBlend&) const = default;
};

// A singing-voice preset; an empty preset means the sound has no voice.
struct SoundVoice {
    std::string preset;
    std::optional<VoiceBlend> blend;
    std::vector<VoiceOverride> overrides;
    std::uint32_t ensemble = 0;  // singers

    bool active() const { return !preset.empty(); }
    bool operator==(const SoundVoice&) const = default;
};

// Step offsets cycled through at `rate` steps per second.
struct Arpeggio {
    std::vector<float> offsets;
    float rate = 0.0f;

    bool empty() const { return offsets.empty(); }
    bool operator==(const Arpeggio&) const = default;
};

// Pitch slide into the note: `amount` steps over `time` seconds.
struct Slide {
    float amount = 0.0f;
    float time = 0.0f;

    bool active() const { return time > 0.0f; }
    bool operator==(const Slide&) const = default;
};

// Low-pass tone filter with an optional sweep.
struct ToneFilter {
    float cutoff = 0.0f;      // Hz, 0 = off
    float env_amount = 0.0f;  // Hz added to the cutoff by the sweep
    Envelope env;             // sweep time (seconds) and shape

    bool operator==(const ToneFilter&) const = default;
};

struct NoiseFilter {
    float cutoff = 0.0f;      // Hz, 0 = off
    std::uint32_t order = 1;  // 1..4

    bool operator==(const NoiseFilter&) const = default;
};

// A struck string: after the strike the level falls fast, then slowly (two
// exponentials, the fast one a fraction of the level), and each partial dies
// the sooner the higher it lies, so the tone darkens as it rings. A softer
// strike is darker as well as quieter. Only built-in sounds carry one.
struct Strike {
    float fast_share = 0.0f;  // part of the level in the fast stage, 0..1
    float fast_time = 0.0f;   // time constant of the fast stage, seconds
    float slow_db = 0.0f;     // fall of the slow stage at 440 Hz, dB per second
    float slow_pitch = 0.0f;  // the slow fall scales with (frequency/440)^slow_pitch
    float partial_db = 0.0f;  // extra fall of a partial per kHz above the note, dB per second
    float velocity_tone =
        0.0f;             // a partial of ratio r is scaled by velocity^(velocity_tone·(r - 1))
    float top_hz = 0.0f;  // partials above this frequency are left out; 0 = keep all

    bool active() const { return fast_share > 0.0f || slow_db > 0.0f || partial_db > 0.0f; }
    bool operator==(const Strike&) const = default;
};

// One instrument of the `Sounds` section.
struct Sound {
    std::vector<Harmonic> harmonics;
    std::vector<SampleZone> zones;  // non-empty: a sampler sound
    SoundVoice voice;
    Arpeggio arpeggio;
    float distortion = 0.0f;
    float detune = 0.0f;      // steps of random pitch spread
    float vol_jitter = 0.0f;  // random volume spread
    std::uint32_t steps = 0;  // quantisation steps, 0 = off
    Envelope attack;
    Envelope decay;
    Envelope release;
    float sustain = 1.0f;
    float noise = 0.0f;
    Modulation vibrato;
    Modulation tremolo;
    Slide slide;
    ToneFilter filter;
    std::uint32_t filter_order = 1;  // 1..4
    NoiseFilter noise_filter;
    float noise_highpass = 0.0f;  // Hz, 0 = off
    std::optional<std::uint32_t> noise_seed;
    float duty_sweep = 0.0f;
    float volume = 1.0f;
    Strike strike;
    // Graph expression, one entry per written line; empty = no graph.
    std::vector<std::string> graph;
    float graph_pitch = 440.0f;  // Hz

    bool is_sampler() const { return !zones.empty(); }
    bool has_graph() const { return !graph.empty(); }
    bool operator==(const Sound&) const = default;
};

// sine, triangle, saw, hill, soft_square, hard_square.
bool is_standard_waveform(std::string_view name);

// The sound a note gets when it names a standard waveform that no sound
// defines: that waveform alone with a short attack and decay, volume 0.4.
// `concert_piano` is the built-in struck-string piano. Nothing for any other
// name.
std::optional<Sound> default_instrument(std::string_view name);

// The name of the built-in piano.
inline constexpr std::string_view concert_piano_name = "concert_piano";

// The built-in piano: stretched partials with a fast attack, a two-stage
// decay and a tone that darkens as it rings and with softer strikes.
Sound concert_piano();

}  // namespace velorin
