#pragma once
// The render of a song's preview, made on worker threads: the song's own
// program (a recording: its own file) rendered as a run would play it, mixed,
// and cut to its excerpt.
#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_error.hpp"

namespace velorin::preview {

struct Clip {
    std::shared_ptr<const std::vector<float>> samples;  // interleaved stereo
    unsigned rate = 44100;
    float start = 0;  // seconds into the song
};

// Renders the excerpt of the song file at `path`; `cancel` abandons it (the
// render then fails with "the render was cancelled").
[[nodiscard]] std::expected<Clip, GameError> render_clip(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& onset_cache,
    const std::atomic<bool>* cancel);

}  // namespace velorin::preview
