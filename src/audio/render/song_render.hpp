#pragma once
// The song render that runs before playback: every layer of one song of a
// program rendered into its own immutable stereo buffer, one worker thread
// per layer.
#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/effects/params.hpp"
#include "audio/player_error.hpp"
#include "audio/render/layer_render.hpp"
#include "audio/render/song_level.hpp"
#include "song/model/tempo.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

// One rendered layer: interleaved left/right floats at 44100 frames per
// second, shared by reference count and never changed after the render.
using LayerBuffer = std::shared_ptr<const std::vector<float>>;

struct RenderedSong {
    std::string song;
    std::vector<const Layer*> layers;     // the song's layers, in its order (owned by the program)
    std::vector<LayerBuffer> buffers;     // one per layer; null for a skipped layer
    float length = 0.0f;                  // beats
    Tempo tempo;                          // resolved with the override and the length
    ParamValues params;                   // effective parameters
    std::vector<LayerRenderStats> stats;  // one per layer: notes, voices, cache hits
    // Set when the render was asked to level the song: its measured
    // loudness and the gain it plays at, kept with the buffers.
    std::optional<SongLevel> level;
};

struct SongRenderRequest {
    std::string song;                     // the song to render
    std::optional<float> tempo_override;  // bpm; nothing for the song's own tempo
    ParamValues game_values;              // the game's parameter values
    // When on, muted layers and (when any layer is soloed) unsoloed layers are
    // not rendered.
    bool skip_switch = false;
    // Setting it abandons the render: workers stop at the next note and the
    // render fails with "the render was cancelled".
    const std::atomic<bool>* cancel = nullptr;
    RenderProgress* progress = nullptr;  // read by a loading screen
    RenderLimits limits{};
    // A render for play measures the song's loudness and levels it
    // (`level_song`); an author's render keeps the song's own mix.
    bool level = false;
    // When set, the level is measured on this program's song of the same
    // name instead: a piano run's backing, which leaves the melody out or
    // plays it quieter, plays at the gain of the song as written, so that
    // the rest of the music sounds as loud whatever the backing.
    std::shared_ptr<const SongProgram> level_program;
};

// The song's layer names looked up in the document, in order; the first
// missing one fails with "unknown layer '{}'".
[[nodiscard]] std::expected<std::vector<const Layer*>, PlayerError> resolve_layers(
    const SongProgram& program, const Song& song);

// The song's explicit length (never negative) or the latest note end of its
// layers, through motif and subtrack placements.
float song_length(const SongProgram& program, const Song& song,
                  std::span<const Layer* const> layers);

// The song's parameter defaults overwritten by the game's values.
ParamValues effective_params(const Song& song, const ParamValues& game_values);

// Whether the skip switch leaves a layer out.
bool layer_skipped(const Layer& layer, std::span<const Layer* const> layers, bool skip_switch);

// Finds the song ("unknown song '{}'"), resolves its layers, length, tempo
// and parameters, and renders every layer with its effects on a worker
// thread of its own. The first failing layer in layer order is the error.
[[nodiscard]] std::expected<RenderedSong, PlayerError> render_song(
    const SongProgram& program, const SongRenderRequest& request);

}  // namespace velorin
