#include "game/import/analysis.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

#include "audio/decode/decode.hpp"
#include "game/import/onset_cache.hpp"
#include "store/files.hpp"

namespace velorin::recording {

namespace {

// The cached analysis of the recording, when its cache file is there and whole.
std::optional<Analysis> cached(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > max_cache_bytes) return std::nullopt;
    const auto text = files::read_to_string(file);
    if (!text) return std::nullopt;
    return parse_cache(*text);
}

}  // namespace

Analysis analysis_of(std::span<const float> samples, float min_gap) {
    const double seconds = static_cast<double>(samples.size()) / static_cast<double>(audio_rate);
    return Analysis{static_cast<float>(seconds), detect(samples, audio_rate, min_gap)};
}

[[nodiscard]] std::expected<Analysis, GameError> analyze(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache_folder,
    AnalysisSource* source) {
    std::optional<std::filesystem::path> cache_file;
    if (cache_folder) {
        cache_file = *cache_folder / cache_file_name(path);
        if (auto analysis = cached(*cache_file)) {
            if (source) *source = AnalysisSource::Cache;
            return std::move(*analysis);
        }
    }
    auto samples = decode(path);
    if (!samples) return std::unexpected(samples.error());
    Analysis analysis = analysis_of(*samples);
    if (cache_file) {
        if (auto written = files::write(*cache_file, cache_text(analysis)); !written) {
            fmt::print(stderr, "Could not cache onsets in {}: {}\n", cache_folder->string(),
                       written.error().display());
        }
    }
    if (source) *source = AnalysisSource::Decoded;
    return analysis;
}

}  // namespace velorin::recording
