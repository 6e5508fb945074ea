#include "audio/render/song_render.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

#include "audio/render/document_bank.hpp"
#include "song/expand/expand.hpp"

namespace velorin {

std::expected<std::vector<const Layer*>, PlayerError> resolve_layers(const SongProgram& program,
                                                                     const Song& song) {
  std::vector<const Layer*> layers;
  layers.reserve(song.layers.size());
  for (const std::string& name : song.layers) {
    const Layer* layer = program.resolve_layer(name);
    if (!layer) return std::unexpected(PlayerError::make(PlayerError::Kind::layer, name));
    layers.push_back(layer);
  }
  return layers;
}

float song_length(const SongProgram& program, const Song& song, std::span<const Layer* const> layers) {
  if (song.length) return *song.length > 0.0f ? *song.length : 0.0f;  // NaN reads as 0 too
  return layers_end(ProgramIndex(program), layers);
}

ParamValues effective_params(const Song& song, const ParamValues& game_values) {
  ParamValues params(song.params.begin(), song.params.end());
  for (const auto& [name, value] : game_values) params.insert_or_assign(name, value);
  return params;
}

bool layer_skipped(const Layer& layer, std::span<const Layer* const> layers, bool skip_switch) {
  if (!skip_switch) return false;
  if (layer.mute) return true;
  const bool any_solo = std::any_of(layers.begin(), layers.end(), [](const Layer* l) { return l->solo; });
  return any_solo && !layer.solo;
}

std::expected<RenderedSong, PlayerError> render_song(const SongProgram& program,
                                                     const SongRenderRequest& request) {
  const Song* song = program.resolve_song(request.song);
  if (!song) return std::unexpected(PlayerError::make(PlayerError::Kind::song, request.song));
  auto layers = resolve_layers(program, *song);
  if (!layers) return std::unexpected(std::move(layers.error()));

  RenderedSong rendered;
  rendered.song = request.song;
  rendered.layers = *std::move(layers);
  rendered.length = song_length(program, *song, rendered.layers);
  rendered.tempo = song->tempo.resolve(request.tempo_override, rendered.length);
  rendered.params = effective_params(*song, request.game_values);

  const std::size_t count = rendered.layers.size();
  const DocumentBank bank(program);
  SampleCache samples;  // thread-safe: each recording is decoded once per song render
  std::vector<std::optional<std::expected<std::vector<float>, PlayerError>>> results(count);
  rendered.stats.resize(count);
  if (request.progress) {
    request.progress->layers_total.store(static_cast<std::uint32_t>(count), std::memory_order_relaxed);
  }

  std::atomic<std::uint64_t> song_frames{0};
  const LayerRenderContext context{bank,          program.base.value_or(std::filesystem::path()),
                                   rendered.tempo, rendered.params,
                                   &samples,      request.cancel,
                                   request.progress, request.limits,
                                   rendered.song, &song_frames,
                                   nullptr};
  // Only the first failing layer in layer order is reported, so a failure
  // abandons every later layer.
  std::vector<std::atomic<bool>> abandon(count);
  const auto work = [&](std::size_t i) {
    LayerRenderContext own = context;
    own.abandon = &abandon[i];
    results[i] = render_layer_buffer(*rendered.layers[i], own, &rendered.stats[i]);
    if (!*results[i]) {
      for (std::size_t later = i + 1; later < count; ++later) abandon[later].store(true, std::memory_order_relaxed);
    }
    if (request.progress) request.progress->layers_done.fetch_add(1, std::memory_order_relaxed);
  };
  {
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (layer_skipped(*rendered.layers[i], rendered.layers, request.skip_switch)) {
        if (request.progress) request.progress->layers_done.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      try {
        workers.emplace_back(work, i);
      } catch (const std::system_error&) {
        work(i);  // no thread to be had: render this layer here
      }
    }
  }  // every worker has finished here

  rendered.buffers.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!results[i]) continue;
    if (!*results[i]) return std::unexpected(std::move(results[i]->error()));
    rendered.buffers[i] = std::make_shared<const std::vector<float>>(std::move(**results[i]));
  }
  return rendered;
}

}  // namespace velorin
