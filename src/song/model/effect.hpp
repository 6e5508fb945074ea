#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace velorin {

// One entry of a layer's effect chain (run in order over the rendered layer).
struct LowpassEffect {
    float cutoff = 0.0f;  // Hz
    bool operator==(const LowpassEffect&) const = default;
};
struct HighpassEffect {
    float cutoff = 0.0f;  // Hz
    bool operator==(const HighpassEffect&) const = default;
};
// Cutoff follows a song parameter p in 0..1: at0 + (at1 - at0)*p.
struct BoundLowpassEffect {
    std::string param;
    float at0 = 0.0f;  // Hz at parameter 0 (written first)
    float at1 = 0.0f;  // Hz at parameter 1
    bool operator==(const BoundLowpassEffect&) const = default;
};
struct BoundHighpassEffect {
    std::string param;
    float at0 = 0.0f;
    float at1 = 0.0f;
    bool operator==(const BoundHighpassEffect&) const = default;
};
struct EchoEffect {
    float delay = 0.0f;  // seconds
    float feedback = 0.0f;
    float mix = 0.0f;
    bool operator==(const EchoEffect&) const = default;
};
struct TremoloEffect {
    float rate = 0.0f;  // Hz
    float depth = 0.0f;
    bool operator==(const TremoloEffect&) const = default;
};
struct BitcrusherEffect {
    float bits = 0.0f;
    bool operator==(const BitcrusherEffect&) const = default;
};
struct CompressorEffect {
    float threshold = 0.0f;  // <= 1
    float ratio = 1.0f;
    float attack = 0.005f;  // seconds
    float release = 0.1f;   // seconds
    bool operator==(const CompressorEffect&) const = default;
};
// The equaliser's band gains lie within ±max_eq_db (a factor of 1000 up or
// down); beyond it a gain is no longer a tone change.
inline constexpr float max_eq_db = 60.0f;

struct EqEffect {
    float low_db = 0.0f;
    float high_db = 0.0f;
    float low_freq = 300.0f;    // Hz, >= 1
    float high_freq = 3000.0f;  // Hz, >= 1
    bool operator==(const EqEffect&) const = default;
};
// Echo whose delay is a number of beats of the song's tempo.
struct DelaySyncEffect {
    float beats = 0.0f;  // 0 when not positive
    float feedback = 0.0f;
    float mix = 0.0f;
    bool operator==(const DelaySyncEffect&) const = default;
};
struct ReverbEffect {
    float room_size = 0.0f;  // <= 1
    float decay = 0.0f;
    float mix = 0.0f;        // <= 1
    float predelay = 0.01f;  // seconds
    bool operator==(const ReverbEffect&) const = default;
};
// Reverb with the settings of a `Reverb` section entry.
struct ReverbPresetEffect {
    std::string preset;
    bool operator==(const ReverbPresetEffect&) const = default;
};

using Effect = std::variant<LowpassEffect, HighpassEffect, BoundLowpassEffect, BoundHighpassEffect,
                            EchoEffect, TremoloEffect, BitcrusherEffect, CompressorEffect, EqEffect,
                            DelaySyncEffect, ReverbEffect, ReverbPresetEffect>;

// The effect's type word as written after `@effect` ("lowpass", "echo", ...).
std::string_view effect_type_name(const Effect& effect);

}  // namespace velorin
