/*
 * Turns one named song of a program into one audio buffer per layer. render_song settles the
 * layers, length, tempo and parameters first, then sends the layers through two threaded passes:
 * one plans and measures them, the other renders them, and the second starts only if the summed
 * memory fits the limit. Both passes write into vectors indexed by layer position, so workers
 * touch separate elements and need no lock, and each pass joins its threads before its results are
 * read. Levelling comes last because it needs the finished buffers.
 */
#include "audio/render/song_render.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "audio/render/document_bank.hpp"
#include "song/expand/expand.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin {

[[nodiscard]] std::expected<std::vector<const Layer*>, PlayerError> resolve_layers(
    const SongProgram& program, const Song& song) {
    std::vector<const Layer*> layers;
    layers.reserve(song.layers.size());
    for (const std::string& name : song.layers) {
        const Layer* layer = program.resolve_layer(name);
        if (!layer) return std::unexpected(PlayerError::make(PlayerError::Kind::layer, name));
        layers.push_back(layer);
    }
    return layers;
}

float song_length(const SongProgram& program, const Song& song,
                  std::span<const Layer* const> layers) {
    // An explicit length wins even when it is 0 or negative: -4 gives 0 and does not fall back to
    // the end of the notes.
    if (song.length) return *song.length > 0.0f ? *song.length : 0.0f;  // NaN reads as 0 too
    return layers_end(ProgramIndex(program), layers);
}

ParamValues effective_params(const Song& song, const ParamValues& game_values) {
    ParamValues params(song.params.begin(), song.params.end());
    // Game values overwrite defaults of the same name, and names the song does not list are added
    // too.
    for (const auto& [name, value] : game_values) params.insert_or_assign(name, value);
    return params;
}

bool layer_skipped(const Layer& layer, std::span<const Layer* const> layers, bool skip_switch) {
    if (!skip_switch) return false;
    // Mute is tested before solo, and a muted layer still counts as a solo for the others: with A
    // muted and soloed and B plain, both are skipped.
    if (layer.mute) return true;
    const bool any_solo =
        std::any_of(layers.begin(), layers.end(), [](const Layer* l) { return l->solo; });
    return any_solo && !layer.solo;
}

namespace {

// Runs work(i) for every layer that is not skipped, one scoped thread each
// (on this thread when none can be had), and returns when all have finished.
template <class Work>
void for_each_layer(const RenderedSong& rendered, const SongRenderRequest& request,
                    const Work& work) {
    // The threads join when this vector is destroyed, which is what makes the function wait. Each
    // thread gets its own copy of the callable, but the callers' lambdas capture by reference, so
    // their locals must outlive this call.
    std::vector<std::jthread> workers;
    workers.reserve(rendered.layers.size());
    for (std::size_t i = 0; i < rendered.layers.size(); ++i) {
        if (layer_skipped(*rendered.layers[i], rendered.layers, request.skip_switch)) continue;
        try {
            workers.emplace_back(work, i);
        } catch (const std::system_error&) {
            // No thread could be started, so the layer runs here, before the threads of later
            // layers are launched.
            work(i);
        }
    }
}

}  // namespace

[[nodiscard]] std::expected<RenderedSong, PlayerError> render_song(
    const SongProgram& program, const SongRenderRequest& request) {
    const Song* song = program.resolve_song(request.song);
    if (!song) return std::unexpected(PlayerError::make(PlayerError::Kind::song, request.song));
    auto layers = resolve_layers(program, *song);
    if (!layers) return std::unexpected(std::move(layers.error()));

    RenderedSong rendered;
    rendered.song = request.song;
    rendered.layers = *std::move(layers);
    // The length comes before the tempo, which is resolved against it; the seconds then follow
    // from both.
    rendered.length = song_length(program, *song, rendered.layers);
    rendered.tempo = song->tempo.resolve(request.tempo_override, rendered.length);
    rendered.params = effective_params(*song, request.game_values);
    const double seconds = rendered.tempo.seconds_at(rendered.length);
    // An overlong song is refused before any layer is touched, which also keeps the later
    // conversion from seconds to frames in range.
    if (auto ok = check_song_seconds(rendered.song, seconds); !ok) {
        return std::unexpected(
            PlayerError::make(PlayerError::Kind::document, {}, ok.error().display()));
    }

    const std::size_t count = rendered.layers.size();
    const DocumentBank bank(program);
    SampleCache samples;  // thread-safe: each recording is decoded once per song render
    rendered.stats.resize(count);
    if (request.progress) {
        request.progress->layers_total.store(static_cast<std::uint32_t>(count),
                                             std::memory_order_relaxed);
        // Skipped layers never reach a worker, so they are counted as done now. With 5 layers of
        // which 2 are skipped, the workers add the other 3 and the count still reaches the total.
        for (const Layer* layer : rendered.layers) {
            if (layer_skipped(*layer, rendered.layers, request.skip_switch)) {
                request.progress->layers_done.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    const LayerRenderContext context{bank,
                                     program.base.value_or(std::filesystem::path()),
                                     rendered.tempo,
                                     rendered.params,
                                     &samples,
                                     request.cancel,
                                     request.progress,
                                     request.limits,
                                     rendered.song,
                                     nullptr};
    // Only the first failing layer in layer order is reported, so a failure
    // abandons every later layer.
    std::vector<std::atomic<bool>> abandon(count);
    // Layers before i keep running, because one of them may fail too and would then be the error
    // to report. If layer 2 of 4 fails, only layer 3 is abandoned. Relaxed order is enough: the
    // flag carries no data, and results are read after the join.
    const auto failed = [&](std::size_t i) {
        for (std::size_t later = i + 1; later < count; ++later)
            abandon[later].store(true, std::memory_order_relaxed);
    };

    // Every layer is measured before any renders, so that a song too large
    // for memory is refused at once, with the same total every time.
    std::vector<std::optional<std::expected<LayerPlan, PlayerError>>> plans(count);
    for_each_layer(rendered, request, [&](std::size_t i) {
        // Each worker copies the context to point abandon at its own flag, while the bank and the
        // sample cache stay shared.
        LayerRenderContext own = context;
        own.abandon = &abandon[i];
        plans[i] = plan_layer(*rendered.layers[i], own, &rendered.stats[i]);
        if (!*plans[i]) failed(i);
    });
    // A render that ends before its layers render still ends every layer.
    const auto give_up = [&](PlayerError error) -> std::expected<RenderedSong, PlayerError> {
        if (request.progress) {
            // Stored, not added, since skipped layers are already in the count and adding would
            // overshoot the total.
            request.progress->layers_done.store(static_cast<std::uint32_t>(count),
                                                std::memory_order_relaxed);
        }
        return std::unexpected(std::move(error));
    };
    std::uint64_t bytes = 0;
    // The song's own length in frames (within the limit, checked above).
    std::uint64_t longest = seconds > 0.0 ? static_cast<std::uint64_t>(seconds * 44100.0) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!plans[i]) continue;
        if (!*plans[i]) return give_up(std::move(plans[i]->error()));
        bytes += (*plans[i])->bytes;
        longest = std::max(longest, (*plans[i])->frames);
    }
    // Two channels of 4-byte floats make 8 bytes a frame. Three minutes are 7,938,000 frames, so
    // the mix takes 63,504,000 bytes, and levelling adds 24 bytes a frame, another 190,512,000.
    bytes += longest * 8;  // the song mixed into one stereo buffer
    // Levelling holds the mix twice more and the limiter's two gains per frame.
    if (request.level) bytes += longest * 24;
    // The cache started empty, so this counts what planning loaded and has to be read after that
    // pass has joined.
    bytes += samples.bytes();  // the recordings its sampled notes play
    // In the message the need is rounded up and the limit down, so the first figure is larger than
    // the second even when the song is one byte over.
    if (bytes > request.limits.max_song_bytes) {
        return give_up(PlayerError::make(
            PlayerError::Kind::document, {},
            fmt::format(
                "song '{}': its audio buffers would take {} MB, more than the limit of {} MB",
                track::excerpt(rendered.song), (bytes + 999'999) / 1'000'000,
                request.limits.max_song_bytes / 1'000'000)));
    }

    std::vector<std::optional<std::expected<std::vector<float>, PlayerError>>> results(count);
    for_each_layer(rendered, request, [&](std::size_t i) {
        LayerRenderContext own = context;
        own.abandon = &abandon[i];
        // Both passes use the same skip test, and the loop above returned on any plan error, so a
        // plan is present for every layer that gets here.
        results[i] = render_planned_layer(*rendered.layers[i], **plans[i], own, &rendered.stats[i]);
        plans[i].reset();  // the notes are no longer needed
        if (!*results[i]) failed(i);
        if (request.progress) request.progress->layers_done.fetch_add(1, std::memory_order_relaxed);
    });

    rendered.buffers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A skipped layer has no result and keeps its null buffer.
        if (!results[i]) continue;
        if (!*results[i]) return std::unexpected(std::move(results[i]->error()));
        rendered.buffers[i] = std::make_shared<const std::vector<float>>(std::move(**results[i]));
    }
    if (request.level) {
        if (request.cancel && request.cancel->load(std::memory_order_relaxed))
            return std::unexpected(render_cancelled());
        if (request.level_program) {
            // The copy keeps level set, so the inner render levels its own mix. Clearing
            // level_program ends the recursion after one step, and clearing progress keeps the
            // second render from disturbing the counters of the first.
            SongRenderRequest written = request;
            written.level_program = nullptr;
            written.progress = nullptr;
            auto reference = render_song(*request.level_program, written);
            if (!reference) return std::unexpected(std::move(reference.error()));
            // Only the level is kept; the reference's buffers are dropped. If its mix was silent
            // the level is unset, and this song then has none either.
            rendered.level = std::move(reference->level);
        } else {
            level_song(rendered);
        }
    }
    return rendered;
}

}  // namespace velorin
