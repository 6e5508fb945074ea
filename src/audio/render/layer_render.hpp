#pragma once
// Rendering one layer of a song into an interleaved stereo buffer at
// 44100 frames per second: expansion, one source per note, mixing with the
// layer's pan and loop limit, the voice cache, then the effect chain.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/effects/params.hpp"
#include "audio/player_error.hpp"
#include "audio/render/document_bank.hpp"
#include "audio/sampler/sample_cache.hpp"
#include "song/expand/placed_note.hpp"
#include "song/model/effect.hpp"
#include "song/model/layer.hpp"
#include "song/model/tempo.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin {

// Bounds that stop a document from asking for absurd amounts of memory or
// work (hours of audio, a note a billion beats long). All are checked
// before any buffer is allocated.
struct RenderLimits {
    // Frames one layer buffer may hold: as long as a song may last (30 minutes,
    // about 635 MB of stereo floats).
    std::uint64_t max_layer_frames = static_cast<std::uint64_t>(max_song_seconds) * 44100;
    // Voice samples one layer may synthesise or mix in total: 24 hours of
    // single-voice audio.
    std::uint64_t max_voice_samples = 24ull * 3600 * 44100;
    // Bytes the buffers of one song render may take together (layer buffers,
    // effect delay lines, voice caches, decoded recordings and one mix of the
    // song): a third of a machine with 24 GB. Checked for the whole song
    // before any layer renders.
    std::uint64_t max_song_bytes = 8'000'000'000;
};

// A rendered sample never leaves ±max_rendered_sample (about +96 dB over full
// scale, far beyond anything audible), and NaN becomes silence, so that a
// mix of many layers at their loudest stays finite.
inline constexpr float max_rendered_sample = 65536.0f;

// Holds every sample within ±max_rendered_sample, NaN counted as 0.
void keep_finite(std::span<float> samples);

// Counters the loading screen may read while a song renders.
struct RenderProgress {
    std::atomic<std::uint64_t> notes_total{0};  // grows as layers are expanded
    std::atomic<std::uint64_t> notes_done{0};
    std::atomic<std::uint32_t> layers_total{0};
    std::atomic<std::uint32_t> layers_done{0};

    // 0 until the render starts, 1 once every layer has finished.
    float fraction() const;
};

struct LayerRenderContext {
    const DocumentBank& bank;
    std::filesystem::path folder;  // sample paths are relative to it
    const Tempo& tempo;
    const ParamValues& params;                  // the effective parameters of the render
    SampleCache* samples = nullptr;             // shared by the song's layers; null: one per layer
    const std::atomic<bool>* cancel = nullptr;  // when it turns true the render is abandoned
    RenderProgress* progress = nullptr;
    RenderLimits limits{};
    std::string_view song;  // named in limit errors
    // Set by the song render when this layer's result can no longer matter
    // (an earlier layer failed); abandons the layer like `cancel`.
    const std::atomic<bool>* abandon = nullptr;
};

// What a layer render did, for tests and benchmarks.
struct LayerRenderStats {
    std::size_t notes = 0;        // placed notes
    std::size_t synthesised = 0;  // voices rendered
    std::size_t cache_hits = 0;   // voices taken from the cache
    std::size_t cached_samples = 0;
};

// The layer's pan: the fixed pan, or the bound parameter mapped onto its
// range (a missing parameter reads 0).
float layer_pan(const Layer& layer, const ParamValues& params);

// The frame at which a looping layer's buffer ends (one loop length): the
// buffer holds exactly this many frames, samples at or after it dropped and
// silence after the last note, so that loop k starts at k times this frame.
std::optional<std::uint64_t> loop_limit_frame(const Layer& layer, const Tempo& tempo);

// A layer measured before it renders: its expanded notes and resolved
// effects, how long its buffer gets and how much memory its render holds.
struct LayerPlan {
    std::vector<PlacedNote> notes;
    std::vector<Effect> effects;
    std::uint64_t frames = 0;  // frames of the layer buffer (a loop length when it loops)
    std::uint64_t bytes = 0;   // buffer, effect delay lines and voice cache
};

// Resolves the effects ("unknown reverb '{}'"), expands the notes, checks
// every sound and measures the buffer against the layer limits, allocating
// nothing of the buffer.
[[nodiscard]] std::expected<LayerPlan, PlayerError> plan_layer(const Layer& layer,
                                                               const LayerRenderContext& context,
                                                               LayerRenderStats* stats = nullptr);

// Renders a planned layer and runs it through its effects.
[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_planned_layer(
    const Layer& layer, const LayerPlan& plan, const LayerRenderContext& context,
    LayerRenderStats* stats = nullptr);

// Everything but the effects (which are still resolved, so an unknown
// reverb fails here too). A layer without notes gives an empty buffer.
[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_layer(
    const Layer& layer, const LayerRenderContext& context, LayerRenderStats* stats = nullptr);

// The effects are resolved first ("unknown reverb '{}'"), then the layer is
// rendered and run through its effect chain.
[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_layer_buffer(
    const Layer& layer, const LayerRenderContext& context, LayerRenderStats* stats = nullptr);

// The error of an abandoned render.
PlayerError render_cancelled();

}  // namespace velorin
