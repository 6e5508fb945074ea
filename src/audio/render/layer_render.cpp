#include "audio/render/layer_render.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "audio/effects/effect_chain.hpp"
#include "audio/render/layer_notes.hpp"
#include "audio/render/note_source.hpp"
#include "audio/render/sound_set.hpp"
#include "audio/render/voice_cache.hpp"
#include "audio/synth/pan.hpp"

namespace velorin {

namespace {

constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();
// Voices that are not cached are rendered and mixed in blocks of this size.
constexpr std::size_t block_samples = 4096;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > no_limit - b ? no_limit : a + b;
}

bool cancelled(const LayerRenderContext& context) {
  return (context.cancel && context.cancel->load(std::memory_order_relaxed)) ||
         (context.abandon && context.abandon->load(std::memory_order_relaxed));
}

std::string song_prefix(std::string_view song) {
  return song.empty() ? std::string() : fmt::format("song '{}': ", song);
}

PlayerError limit_error(const LayerRenderContext& context, const Layer& layer, std::string_view what,
                        double seconds, std::uint64_t limit_samples) {
  return PlayerError::make(
      PlayerError::Kind::document, {},
      fmt::format("{}layer '{}' would {} {:.0f} s of audio, more than the limit of {} s",
                  song_prefix(context.song), layer.name, what, seconds,
                  limit_samples / 44100));
}

// The samples of a source that land before the limit frame.
std::uint64_t audible_samples(const NoteSource& source, std::uint64_t limit) {
  if (source.start_frame >= limit) return 0;
  return std::min(source.length(), limit - source.start_frame);
}

template <class Producer>
void mix_in_blocks(Producer& producer, std::uint64_t count, std::uint64_t start, PanGains gains,
                   std::vector<float>& buffer) {
  std::array<float, block_samples> block;
  std::uint64_t done = 0;
  while (done < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block_samples, count - done));
    const std::size_t got = producer.fill(std::span(block.data(), want));
    if (got == 0) break;
    mix_mono_into_stereo(buffer, std::span(block.data(), got), start + done, gains.left, gains.right);
    done += got;
  }
}

// Resolves every sound in note order, so that an unknown or graph sound
// fails before anything renders; notes of voice sounds are rejected after
// every other note has resolved.
std::expected<void, PlayerError> check_sounds(SoundSet& sounds, const std::vector<PlacedNote>& notes) {
  const std::string* voice_note = nullptr;
  for (const PlacedNote& placed : notes) {
    auto resolved = sounds.get(placed.note.sound);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    const Sound& sound = (*resolved)->sound;
    if (sound.voice.active()) {
      if (!voice_note) voice_note = &placed.note.sound;
      continue;
    }
    if (sound.has_graph()) return std::unexpected(PlayerError::graph_sound(placed.note.sound));
  }
  if (voice_note) return std::unexpected(PlayerError::voice_sound(*voice_note));
  return {};
}

}  // namespace

float RenderProgress::fraction() const {
  const std::uint32_t layers = layers_total.load(std::memory_order_relaxed);
  if (layers == 0) return 0.0f;
  if (layers_done.load(std::memory_order_relaxed) >= layers) return 1.0f;
  const std::uint64_t total = notes_total.load(std::memory_order_relaxed);
  if (total == 0) return 0.0f;
  const double done = static_cast<double>(notes_done.load(std::memory_order_relaxed));
  return static_cast<float>(std::min(done / static_cast<double>(total), 0.99));
}

PlayerError render_cancelled() {
  return PlayerError::make(PlayerError::Kind::document, {}, "the render was cancelled");
}

float layer_pan(const Layer& layer, const ParamValues& params) {
  if (const PanBinding* binding = std::get_if<PanBinding>(&layer.pan)) {
    return binding->pan_at(param_or_zero(params, binding->param));
  }
  return std::get<float>(layer.pan);
}

std::optional<std::uint64_t> loop_limit_frame(const Layer& layer, const Tempo& tempo) {
  if (!layer.loop) return std::nullopt;
  return frame_at(tempo.seconds_at(layer.loop->length));
}

std::expected<std::vector<float>, PlayerError> render_layer(const Layer& layer,
                                                            const LayerRenderContext& context,
                                                            LayerRenderStats* stats) {
  auto flat = layer_notes(context.bank, layer);
  if (!flat) return std::unexpected(std::move(flat.error()));
  const std::vector<PlacedNote>& notes = *flat;
  if (context.progress) context.progress->notes_total.fetch_add(notes.size(), std::memory_order_relaxed);
  if (stats) stats->notes = notes.size();

  SoundSet sounds(context.bank);
  if (auto checked = check_sounds(sounds, notes); !checked) return std::unexpected(std::move(checked.error()));

  SampleCache own_samples;
  SampleCache& samples = context.samples ? *context.samples : own_samples;
  const PrepareContext prepare{sounds, samples, context.folder, context.tempo};
  const std::uint64_t limit = loop_limit_frame(layer, context.tempo).value_or(no_limit);

  // First pass: how long the buffer gets and how much there is to render,
  // checked against the limits before anything is allocated.
  std::uint64_t frames = 0;
  std::uint64_t work = 0;
  for (const PlacedNote& placed : notes) {
    if (cancelled(context)) return std::unexpected(render_cancelled());
    auto source = prepare_note(prepare, placed);
    if (!source) return std::unexpected(std::move(source.error()));
    if (!*source) continue;
    const std::uint64_t audible = audible_samples(**source, limit);
    if (audible == 0) continue;
    frames = std::max(frames, saturating_add((*source)->start_frame, audible));
    work = saturating_add(work, audible);
    if (frames > context.limits.max_layer_frames) {
      return std::unexpected(limit_error(context, layer, "hold", static_cast<double>(frames) / 44100.0,
                                         context.limits.max_layer_frames));
    }
    if (work > context.limits.max_voice_samples) {
      return std::unexpected(limit_error(context, layer, "synthesise", static_cast<double>(work) / 44100.0,
                                         context.limits.max_voice_samples));
    }
  }

  if (context.song_frames) {
    const std::uint64_t before = context.song_frames->fetch_add(frames, std::memory_order_relaxed);
    const std::uint64_t total = saturating_add(before, frames);
    if (total > context.limits.max_song_frames) {
      return std::unexpected(PlayerError::make(
          PlayerError::Kind::document, {},
          fmt::format("{}the layers would hold {:.0f} s of audio in all, more than the limit of {} s",
                      song_prefix(context.song), static_cast<double>(total) / 44100.0,
                      context.limits.max_song_frames / 44100)));
    }
  }
  std::vector<float> buffer(static_cast<std::size_t>(frames) * 2, 0.0f);
  const PanGains gains = pan_gains(std::clamp(layer_pan(layer, context.params), -1.0f, 1.0f));
  VoiceCache cache;
  for (const PlacedNote& placed : notes) {
    if (cancelled(context)) return std::unexpected(render_cancelled());
    auto prepared = prepare_note(prepare, placed);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    if (context.progress) context.progress->notes_done.fetch_add(1, std::memory_order_relaxed);
    if (!*prepared) continue;
    NoteSource& source = **prepared;
    const std::uint64_t audible = audible_samples(source, limit);
    if (audible == 0) continue;

    if (Voice* voice = std::get_if<Voice>(&source.producer)) {
      // Only whole voices are shared; one cut short by the loop end is not.
      if (source.key && audible == source.length()) {
        CachedVoice cached = cache.find(*source.key);
        if (cached) {
          if (stats) ++stats->cache_hits;
        } else {
          auto rendered = std::make_shared<std::vector<float>>(static_cast<std::size_t>(audible));
          rendered->resize(voice->fill(*rendered));
          cached = std::move(rendered);
          cache.insert(*source.key, cached);
          if (stats) ++stats->synthesised;
        }
        mix_mono_into_stereo(buffer, *cached, source.start_frame, gains.left, gains.right);
      } else {
        mix_in_blocks(*voice, audible, source.start_frame, gains, buffer);
        if (stats) ++stats->synthesised;
      }
    } else {
      mix_in_blocks(std::get<SampleReader>(source.producer), audible, source.start_frame, gains, buffer);
    }
  }
  if (stats) stats->cached_samples = cache.samples();
  return buffer;
}

std::expected<std::vector<float>, PlayerError> render_layer_buffer(const Layer& layer,
                                                                   const LayerRenderContext& context,
                                                                   LayerRenderStats* stats) {
  const DocumentBank& bank = context.bank;
  auto effects = resolve_layer_effects(
      layer.effects, [&bank](std::string_view name) { return bank.find_reverb(name); }, context.tempo);
  if (!effects) return std::unexpected(std::move(effects.error()));
  auto buffer = render_layer(layer, context, stats);
  if (!buffer) return buffer;
  apply_effects(*buffer, *effects, 44100.0f, context.params);
  return buffer;
}

}  // namespace velorin
