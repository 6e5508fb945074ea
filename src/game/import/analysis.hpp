#pragma once
// A recording's length and onsets, analysed once and then kept in a cache
// file per recording.
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/analysis/onsets.hpp"
#include "game/game_error.hpp"

namespace velorin::recording {

struct Analysis {
    float length = 0;           // seconds: samples / 44100
    std::vector<Onset> onsets;  // in time order

    bool operator==(const Analysis&) const = default;
};

// Where `analyze` found its result.
enum class AnalysisSource : unsigned char { Decoded, Cache };

// The analysis of mono samples at 44100 Hz; the game merges onsets at its own gap.
Analysis analysis_of(std::span<const float> samples, float min_gap = game_min_gap);

// The analysis of the recording at `path`. With a cache folder, a whole cache
// file of the recording that fits it (`fits_recording`: against the length in
// the recording's header or, when only decoding tells, the decoded length) is
// used as it is; otherwise the recording is decoded and analysed and the
// cache file (re)written. A cache file that cannot be written is reported on standard error and the
// analysis is still returned. Fails with the decoder's text. `source`, when given, is told which it
// was.
[[nodiscard]] std::expected<Analysis, GameError> analyze(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache_folder,
    AnalysisSource* source = nullptr);

}  // namespace velorin::recording
