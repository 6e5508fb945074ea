#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "song/model/effect.hpp"
#include "song/model/note.hpp"

namespace velorin {

// A fixed layer volume lies within 0..max_layer_volume: 60 dB of boost is
// far beyond any mix, and the product of a rendered sample and the volume
// stays finite.
inline constexpr float max_layer_volume = 1000.0f;

// Layer volume tied to a song parameter: the parameter's value times `scale`.
struct VolumeBinding {
    std::string param;
    float scale = 1.0f;
    bool operator==(const VolumeBinding&) const = default;
};

struct PanBinding {
    std::string param;
    float at0 = 0.0f;  // pan at parameter 0
    float at1 = 0.0f;  // pan at parameter 1

    // at0 + (at1 - at0)*clamp(p, 0, 1)
    float pan_at(float p) const;
    bool operator==(const PanBinding&) const = default;
};

struct CutoffBinding {
    std::string param;
    float at0 = 0.0f;  // Hz at parameter 0
    float at1 = 0.0f;  // Hz at parameter 1

    // max(1, at0 + (at1 - at0)*clamp(p, 0, 1))
    float cutoff_at(float p) const;
    bool operator==(const CutoffBinding&) const = default;
};

struct LayerLoop {
    float length = 0.0f;  // beats
    float skip = 0.0f;    // beats
    bool operator==(const LayerLoop&) const = default;
};

struct Swing {
    float amount = 0.0f;  // -1 < amount < 1
    float grid = 0.5f;    // beats, > 0
    bool operator==(const Swing&) const = default;
};

struct HumanizeOffsets {
    float time = 0.0f;    // beats added to the start
    float volume = 1.0f;  // factor on the volume
};

struct Humanize {
    float time = 0.0f;    // beats of spread, >= 0
    float volume = 0.0f;  // 0 <= volume < 1
    std::uint32_t seed = 0;

    HumanizeOffsets offsets(std::uint32_t key) const;
    bool operator==(const Humanize&) const = default;
};

// A named list of timed material (an entry of the `Layers` section).
struct Layer {
    std::string name;
    std::vector<Note> notes;  // sorted by start after reading
    std::vector<MotifInstance> motifs;
    std::vector<SubtrackInstance> subtracks;
    std::variant<float, VolumeBinding> volume = 1.0f;
    std::variant<float, PanBinding> pan = 0.0f;  // fixed pan in -1..1
    std::optional<CutoffBinding> cutoff;
    bool mute = false;
    bool solo = false;
    std::optional<LayerLoop> loop;
    float root = 440.0f;                // Hz of pitch 0
    std::optional<std::string> tuning;  // absent: the song's default tuning
    std::optional<std::string> scale;
    std::vector<Effect> effects;
    std::optional<Swing> swing;
    std::optional<Humanize> humanize;
    bool operator==(const Layer&) const = default;
};

}  // namespace velorin
