#pragma once
// Integrated loudness (LUFS) and true peak (dBTP) of an interleaved stereo
// buffer, measured as broadcasters measure it.
#include <optional>
#include <span>

namespace velorin {

struct LoudnessReading {
    // LUFS; minus infinity for silence (nothing passes the gate).
    double integrated = 0.0;
    // dBTP over both channels (4× oversampled peak); minus infinity for silence.
    double true_peak = 0.0;
};

// Nothing when the meter could not be set up (out of memory).
std::optional<LoudnessReading> measure_loudness(std::span<const float> stereo,
                                                unsigned rate = 44100);

}  // namespace velorin
