/*
 * Builds a preview clip in stages: load the song's program, render it, count its frames, then mix
 * and cut the excerpt. A stage that fails ends the call with its error.
 */
#include "game/preview/render.hpp"

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "game/import/song_program.hpp"
#include "game/preview/excerpt.hpp"
#include "io/propagate.hpp"

namespace velorin::preview {

namespace {
constexpr unsigned render_rate = 44100;
// A song is mixed no further than this (the longest a song may last).
constexpr std::uint64_t max_mix_frames = std::uint64_t{30} * 60 * render_rate;
}  // namespace

std::expected<Clip, GameError> render_clip(const std::filesystem::path& path,
                                           const std::optional<std::filesystem::path>& onset_cache,
                                           const std::atomic<bool>* cancel) {
    VELORIN_TRY(program, song_program_of(path, onset_cache));
    SongRenderRequest request;
    request.song = program->entry;
    request.skip_switch = true;
    request.cancel = cancel;
    VELORIN_TRY(rendered, render_song(*program, request));
    VELORIN_TRY(frames, mix_frames(*rendered, max_mix_frames));
    const float length = static_cast<float>(*frames) / render_rate;
    // The start is chosen from the length of the whole song, so the frames are counted before
    // anything is mixed.
    const float start = excerpt_start(length, program->document.meta.preview);
    // Only as much of the song is mixed as the excerpt reaches.
    const auto end = std::min<std::uint64_t>(
        *frames, static_cast<std::uint64_t>((start + excerpt_seconds) * render_rate) + 1);
    // The extra frame in `end` makes up for the fraction lost in the cast to an integer, and the
    // song's own length caps it.
    const std::vector<float> mix = mix_song(*rendered, end);
    auto samples = std::make_shared<const std::vector<float>>(excerpt(mix, render_rate, start));
    // LoopSource needs a clip that is not empty, so an empty excerpt becomes an error here.
    if (samples->empty()) return std::unexpected(GameError("the song is silent"));
    return Clip{std::move(samples), render_rate, start};
}

}  // namespace velorin::preview
