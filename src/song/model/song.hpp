#pragma once
// A song of a multi-song track: an entry of the `Songs` section with its
// tempo, signature, parameters, markers, jumps and the layers it plays.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "song/model/tempo.hpp"

namespace velorin {

struct Marker {
    std::string name;
    float beat = 0.0f;
    bool operator==(const Marker&) const = default;
};

// Where a timed jump fires: a beat, or the name of a marker of the song.
struct SongPosition {
    std::variant<float, std::string> value = 0.0f;

    // The beat of the position; nothing for an unknown marker name.
    std::optional<float> beat_in(std::span<const Marker> markers) const;
    bool operator==(const SongPosition&) const = default;
};

enum class Comparison { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// `if <source> <comparison> <value>`: the source is a parameter name, `plays`
// (how often the song has played) or `random`.
struct JumpCondition {
    std::string source;
    Comparison comparison = Comparison::Equal;
    float value = 0.0f;

    bool holds(float actual) const;
    bool operator==(const JumpCondition&) const = default;
};

// The tempo a jump sets: an absolute bpm, or a factor on the current tempo.
struct JumpTempo {
    enum class Kind { Absolute, Carry };
    Kind kind = Kind::Absolute;
    float value = 0.0f;
    bool operator==(const JumpTempo&) const = default;
};

// A motif played with a sound on the way to the target.
struct JumpTransition {
    std::string motif;
    std::string sound;
    bool operator==(const JumpTransition&) const = default;
};

struct Jump {
    std::string target;         // a song name
    std::optional<float> skip;  // beat of the target at which playback starts
    std::optional<JumpTempo> tempo;
    std::optional<JumpTransition> transition;
    std::optional<JumpCondition> condition;
    bool operator==(const Jump&) const = default;
};

// A jump that fires at a position of the song.
struct JumpAt {
    SongPosition at;
    Jump jump;
    bool operator==(const JumpAt&) const = default;
};

// The playback speed follows a song parameter times `scale`.
struct TempoBinding {
    std::string param;
    float scale = 1.0f;
    bool operator==(const TempoBinding&) const = default;
};

struct Signature {
    std::uint32_t beats_per_bar = 4;
    std::uint32_t beat_unit = 4;
    bool operator==(const Signature&) const = default;
};

struct Song {
    SongTempo tempo;
    std::optional<TempoBinding> tempo_binding;
    Signature signature;
    std::optional<float> length;  // beats; absent: computed from the layers
    std::optional<std::uint64_t> seed;
    std::map<std::string, float, std::less<>> params;  // name -> default
    std::vector<std::string> layers;
    std::vector<Marker> markers;  // sorted by beat
    std::vector<Jump> jumps;
    std::vector<JumpAt> timed_jumps;

    const Marker* marker(std::string_view name) const;
    bool operator==(const Song&) const = default;
};

}  // namespace velorin
