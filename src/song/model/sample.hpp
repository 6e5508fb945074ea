#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velorin {

// Part of a recording in seconds; an absent end runs to the recording's end.
struct SampleTrim {
    float start = 0.0f;
    std::optional<float> end;

    bool operator==(const SampleTrim&) const = default;
};

struct SampleLoop {
    float start = 0.0f;  // seconds
    float end = 0.0f;    // seconds, > start

    bool operator==(const SampleLoop&) const = default;
};

// A recording of the `Samples` section.
struct Sample {
    std::string file;  // path as written (relative to the track's folder)
    std::optional<SampleTrim> trim;
    float stretch = 1.0f;  // > 0
    bool reverse = false;
    float gain = 1.0f;
    float fade_in = 0.0f;   // seconds, >= 0
    float fade_out = 0.0f;  // seconds, >= 0
    std::optional<SampleLoop> loop;
    // 0: the channels mixed; n: the n-th channel alone (mixed when there are fewer).
    std::uint32_t channel = 0;

    bool operator==(const Sample&) const = default;
};

}  // namespace velorin
