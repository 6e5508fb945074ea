#include "game/import/analysis.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

#include "audio/decode/decode.hpp"
#include "game/import/onset_cache.hpp"
#include "io/read_file.hpp"
#include "store/files.hpp"

namespace velorin::recording {

namespace {

// The cached analysis of the recording, when its cache file is there, whole
// and within its size limit.
std::optional<Analysis> cached(const std::filesystem::path& file) {
    const auto text = io::read_file<std::string>(file, max_cache_bytes);
    if (!text) return std::nullopt;
    return parse_cache(*text);
}

double decoded_seconds(std::span<const float> samples) {
    return static_cast<double>(samples.size()) / static_cast<double>(audio_rate);
}

}  // namespace

Analysis analysis_of(std::span<const float> samples, float min_gap) {
    return Analysis{static_cast<float>(decoded_seconds(samples)),
                    detect(samples, audio_rate, min_gap)};
}

[[nodiscard]] std::expected<Analysis, GameError> analyze(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& cache_folder,
    AnalysisSource* source) {
    // A cache is believed only when it fits the recording: against the
    // length its header gives, or, when only decoding tells (an MPEG stream),
    // the decoded length. Anything else is recomputed without a word.
    std::optional<std::filesystem::path> cache_file;
    std::optional<Analysis> cache;
    if (cache_folder) {
        cache_file = *cache_folder / cache_file_name(path);
        cache = cached(*cache_file);
        if (cache) {
            if (const auto seconds = header_seconds(path)) {
                if (fits_recording(*cache, *seconds)) {
                    if (source) *source = AnalysisSource::Cache;
                    return std::move(*cache);
                }
                cache.reset();
            }
        }
    }
    // The recording is analysed as it is decoded, never held whole.
    OnsetStream onsets(audio_rate);
    const auto count =
        decode_streamed(path, [&onsets](std::span<const float> piece) { onsets.add(piece); });
    if (!count) return std::unexpected(count.error());
    const double seconds = static_cast<double>(*count) / static_cast<double>(audio_rate);
    if (cache && fits_recording(*cache, seconds)) {
        if (source) *source = AnalysisSource::Cache;
        return std::move(*cache);
    }
    Analysis analysis{static_cast<float>(seconds), std::move(onsets).finish(game_min_gap)};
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
