#include "audio/render/layer_render.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "audio/effects/effect_chain.hpp"
#include "audio/render/layer_notes.hpp"
#include "audio/render/note_source.hpp"
#include "audio/render/sound_set.hpp"
#include "audio/render/voice_cache.hpp"
#include "audio/synth/pan.hpp"

namespace velorin {

namespace {

// Stands for the end of a layer that does not loop, and is also the value saturating_add sticks
// at.
constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();
// Voices that are not cached are rendered and mixed in blocks of this size.
constexpr std::size_t block_samples = 4096;

// The test is written as a subtraction because no_limit - b cannot wrap, while a + b can. A
// wrapped sum could look small and slip under a limit; one stuck at the maximum cannot.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > no_limit - b ? no_limit : a + b;
}

// Either flag stops the render, and a null pointer means that flag is not in use. Relaxed loads
// are enough because the flag is only a request to stop and no other data is read on the strength
// of it.
bool cancelled(const LayerRenderContext& context) {
    return (context.cancel && context.cancel->load(std::memory_order_relaxed)) ||
           (context.abandon && context.abandon->load(std::memory_order_relaxed));
}

std::string song_prefix(std::string_view song) {
    return song.empty() ? std::string() : fmt::format("song '{}': ", song);
}

// The division is in whole numbers, so the limit prints as full seconds: 79380000 samples give
// 1800 s.
PlayerError limit_error(const LayerRenderContext& context, const Layer& layer,
                        std::string_view what, double seconds, std::uint64_t limit_samples) {
    return PlayerError::make(
        PlayerError::Kind::document, {},
        fmt::format("{}layer '{}' would {} {:.0f} s of audio, more than the limit of {} s",
                    song_prefix(context.song), layer.name, what, seconds, limit_samples / 44100));
}

// The samples of a source that land before the limit frame.
std::uint64_t audible_samples(const NoteSource& source, std::uint64_t limit) {
    // Returning early keeps the unsigned subtraction below from wrapping. With a limit of 88200, a
    // source of 30000 samples starting at 70000 has 18200 audible, and one starting at 88200 has
    // none.
    if (source.start_frame >= limit) return 0;
    return std::min(source.length(), limit - source.start_frame);
}

// A template so that voices and sample readers share one loop; the producer only needs a fill that
// returns how many samples it wrote. A count of 10000 is requested as 4096, 4096 and 1808.
template <class Producer>
void mix_in_blocks(Producer& producer, std::uint64_t count, std::uint64_t start, PanGains gains,
                   std::vector<float>& buffer) {
    std::array<float, block_samples> block;
    std::uint64_t done = 0;
    while (done < count) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_samples, count - done));
        const std::size_t got = producer.fill(std::span(block.data(), want));
        // A producer that runs dry before count returns 0, and without this the loop would never
        // end.
        if (got == 0) break;
        mix_mono_into_stereo(buffer, std::span(block.data(), got), start + done, gains.left,
                             gains.right);
        // Advances by what was written rather than what was asked for, so a short block leaves no
        // gap before the next one.
        done += got;
    }
}

// Resolves every sound in note order, so that an unknown or graph sound
// fails before anything renders; notes of voice sounds are rejected after
// every other note has resolved.
[[nodiscard]] std::expected<void, PlayerError> check_sounds(SoundSet& sounds,
                                                            const std::vector<PlacedNote>& notes) {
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

// Only finished layers give 1. The note ratio is capped at 0.99 because notes are counted before
// they are mixed, effects still follow, and the total grows while other layers are being planned.
// With 50 of 200 notes done the result is 0.25.
float RenderProgress::fraction() const {
    const std::uint32_t layers = layers_total.load(std::memory_order_relaxed);
    if (layers == 0) return 0.0f;
    if (layers_done.load(std::memory_order_relaxed) >= layers) return 1.0f;
    const std::uint64_t total = notes_total.load(std::memory_order_relaxed);
    if (total == 0) return 0.0f;
    const double done = static_cast<double>(notes_done.load(std::memory_order_relaxed));
    return static_cast<float>(std::min(done / static_cast<double>(total), 0.99));
}

// NaN needs its own branch, since every comparison with it is false and clamp would let it
// through. Infinities are clamped like other large values.
void keep_finite(std::span<float> samples) {
    for (float& x : samples) {
        if (std::isnan(x))
            x = 0.0f;
        else
            x = std::clamp(x, -max_rendered_sample, max_rendered_sample);
    }
}

PlayerError render_cancelled() {
    return PlayerError::make(PlayerError::Kind::document, {}, "the render was cancelled");
}

// The result is not clamped here, so callers bring it into -1 to 1 before using it.
float layer_pan(const Layer& layer, const ParamValues& params) {
    if (const PanBinding* binding = std::get_if<PanBinding>(&layer.pan)) {
        return binding->pan_at(param_or_zero(params, binding->param));
    }
    return std::get<float>(layer.pan);
}

// No loop means no end, which both passes turn into no_limit. A limit at frame 0 is a different
// case, in which no note is audible.
std::optional<std::uint64_t> loop_limit_frame(const Layer& layer, const Tempo& tempo) {
    if (!layer.loop) return std::nullopt;
    return frame_at(tempo.seconds_at(layer.loop->length));
}

[[nodiscard]] std::expected<LayerPlan, PlayerError> plan_layer(const Layer& layer,
                                                               const LayerRenderContext& context,
                                                               LayerRenderStats* stats) {
    const DocumentBank& bank = context.bank;
    auto effects = resolve_layer_effects(
        layer.effects, [&bank](std::string_view name) { return bank.find_reverb(name); },
        context.tempo);
    if (!effects) return std::unexpected(std::move(effects.error()));
    LayerPlan plan;
    plan.effects = *std::move(effects);

    auto flat = layer_notes(context.bank, layer);
    if (!flat) return std::unexpected(std::move(flat.error()));
    plan.notes = *std::move(flat);
    const std::vector<PlacedNote>& notes = plan.notes;
    if (context.progress)
        context.progress->notes_total.fetch_add(notes.size(), std::memory_order_relaxed);
    if (stats) stats->notes = notes.size();

    SoundSet sounds(context.bank);
    if (auto checked = check_sounds(sounds, notes); !checked)
        return std::unexpected(std::move(checked.error()));

    SampleCache own_samples;
    SampleCache& samples = context.samples ? *context.samples : own_samples;
    const PrepareContext prepare{sounds, samples, context.folder, context.tempo};
    const std::uint64_t limit = loop_limit_frame(layer, context.tempo).value_or(no_limit);

    // How long the buffer gets and how much there is to render, checked
    // against the limits before anything is allocated.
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
            return std::unexpected(limit_error(context, layer, "hold",
                                               static_cast<double>(frames) / 44100.0,
                                               context.limits.max_layer_frames));
        }
        if (work > context.limits.max_voice_samples) {
            return std::unexpected(limit_error(context, layer, "synthesise",
                                               static_cast<double>(work) / 44100.0,
                                               context.limits.max_voice_samples));
        }
    }
    // A looping layer's buffer is exactly one loop length, silence after its
    // last note included, so that the mix repeats it at the loop length and
    // not where its sound happens to end. One with nothing to play stays
    // empty: the mix treats it as ended.
    if (limit != no_limit && frames > 0) {
        frames = limit;
        if (frames > context.limits.max_layer_frames) {
            return std::unexpected(limit_error(context, layer, "hold",
                                               static_cast<double>(frames) / 44100.0,
                                               context.limits.max_layer_frames));
        }
    }
    plan.frames = frames;
    // Stereo float frames of the buffer and of the delay lines, and mono
    // float voices of the cache (at most its cap, at most all the work).
    const std::uint64_t line_frames =
        EffectChain::line_frames(plan.effects, 44100.0f, static_cast<std::size_t>(frames) + 1);
    const std::uint64_t cached = std::min<std::uint64_t>(work, VoiceCache::max_samples);
    plan.bytes = saturating_add(saturating_add(frames, line_frames) * 8, cached * 4);
    return plan;
}

namespace {

// The second pass: every note mixed into a buffer of the planned length.
[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_notes(
    const Layer& layer, const LayerPlan& plan, const LayerRenderContext& context,
    LayerRenderStats* stats) {
    SoundSet sounds(context.bank);
    SampleCache own_samples;
    SampleCache& samples = context.samples ? *context.samples : own_samples;
    const PrepareContext prepare{sounds, samples, context.folder, context.tempo};
    const std::uint64_t limit = loop_limit_frame(layer, context.tempo).value_or(no_limit);

    std::vector<float> buffer(static_cast<std::size_t>(plan.frames) * 2, 0.0f);
    const float pan = layer_pan(layer, context.params);
    const PanGains layer_gains = pan_gains(std::clamp(pan, -1.0f, 1.0f));
    VoiceCache cache;
    for (const PlacedNote& placed : plan.notes) {
        if (cancelled(context)) return std::unexpected(render_cancelled());
        // A note's own pan moves it from the layer's.
        const PanGains gains = placed.note.pan == 0.0f
                                   ? layer_gains
                                   : pan_gains(std::clamp(pan + placed.note.pan, -1.0f, 1.0f));
        auto prepared = prepare_note(prepare, placed);
        if (!prepared) return std::unexpected(std::move(prepared.error()));
        if (context.progress) context.progress->notes_done.fetch_add(1, std::memory_order_relaxed);
        if (!*prepared) continue;
        NoteSource& source = **prepared;
        const std::uint64_t audible = audible_samples(source, limit);
        if (audible == 0) continue;

        if (Voice* voice = std::get_if<Voice>(&source.producer)) {
            // Only whole voices are shared; one cut short by the loop end is not,
            // and one the cache has no room for is mixed in blocks instead of
            // being rendered whole.
            CachedVoice cached;
            if (source.key && audible == source.length()) cached = cache.find(*source.key);
            if (cached) {
                if (stats) ++stats->cache_hits;
                mix_mono_into_stereo(buffer, *cached, source.start_frame, gains.left, gains.right);
            } else if (source.key && audible == source.length() &&
                       cache.samples() + audible <= VoiceCache::max_samples) {
                auto rendered =
                    std::make_shared<std::vector<float>>(static_cast<std::size_t>(audible));
                rendered->resize(voice->fill(*rendered));
                cached = std::move(rendered);
                cache.insert(*source.key, cached);
                if (stats) ++stats->synthesised;
                mix_mono_into_stereo(buffer, *cached, source.start_frame, gains.left, gains.right);
            } else {
                mix_in_blocks(*voice, audible, source.start_frame, gains, buffer);
                if (stats) ++stats->synthesised;
            }
        } else {
            mix_in_blocks(std::get<SamplePlayback>(source.producer), audible, source.start_frame,
                          gains, buffer);
        }
    }
    if (stats) stats->cached_samples = cache.samples();
    return buffer;
}

}  // namespace

[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_layer(
    const Layer& layer, const LayerRenderContext& context, LayerRenderStats* stats) {
    auto plan = plan_layer(layer, context, stats);
    if (!plan) return std::unexpected(std::move(plan.error()));
    return render_notes(layer, *plan, context, stats);
}

[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_planned_layer(
    const Layer& layer, const LayerPlan& plan, const LayerRenderContext& context,
    LayerRenderStats* stats) {
    auto buffer = render_notes(layer, plan, context, stats);
    if (!buffer) return buffer;
    // Notes of absurd volume must not reach the effects as infinities, and a
    // long enough chain of boosts must not leave them in the buffer.
    keep_finite(*buffer);
    if (!plan.effects.empty()) {
        apply_effects(*buffer, plan.effects, 44100.0f, context.params);
        keep_finite(*buffer);
    }
    // The effects' tails ring on within the planned length and never past it,
    // so a looping layer still ends at its loop length.
    buffer->resize(static_cast<std::size_t>(plan.frames) * 2, 0.0f);
    return buffer;
}

[[nodiscard]] std::expected<std::vector<float>, PlayerError> render_layer_buffer(
    const Layer& layer, const LayerRenderContext& context, LayerRenderStats* stats) {
    auto plan = plan_layer(layer, context, stats);
    if (!plan) return std::unexpected(std::move(plan.error()));
    return render_planned_layer(layer, *plan, context, stats);
}

}  // namespace velorin
