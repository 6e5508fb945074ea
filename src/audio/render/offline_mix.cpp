/*
 * Mixes a song's rendered layer buffers into one interleaved stereo buffer, using the mixer that
 * live playback uses. mix_frames settles the length, which the caller passes on to mix_song; that
 * builds the mixer layers with their starting controls and fills the whole output in one call.
 */
#include "audio/render/offline_mix.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/mixer/master_mix.hpp"
#include "audio/render/note_source.hpp"
#include "audio/synth/pan.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin {

LayerControls initial_controls(const Layer& layer, const ParamValues& params) {
    LayerControls controls;
    if (const VolumeBinding* binding = std::get_if<VolumeBinding>(&layer.volume)) {
        controls.volume = param_or_zero(params, binding->param) * binding->scale;
    } else {
        controls.volume = std::get<float>(layer.volume);
    }
    // A huge parameter value must not turn the mix infinite; NaN is silence.
    controls.volume = controls.volume > 0.0f ? std::min(controls.volume, max_layer_volume) : 0.0f;
    // layer_pan does not limit its result, so the range is enforced here.
    controls.pan = std::clamp(layer_pan(layer, params), -1.0f, 1.0f);
    if (layer.cutoff)
        controls.cutoff = layer.cutoff->cutoff_at(param_or_zero(params, layer.cutoff->param));
    return controls;
}

[[nodiscard]] std::expected<std::uint64_t, PlayerError> mix_frames(const RenderedSong& song,
                                                                   std::uint64_t max_frames) {
    std::uint64_t frames = frame_at(song.tempo.seconds_at(song.length));
    // A song without a positive length lasts as long as its longest buffer: layers of 44100 and
    // 88200 frames give 88200. Halving the size turns interleaved floats into frames.
    if (song.length <= 0.0f) {
        frames = 0;
        for (const LayerBuffer& buffer : song.buffers) {
            if (buffer) frames = std::max<std::uint64_t>(frames, buffer->size() / 2);
        }
    }
    if (auto ok = check_song_seconds(song.song, static_cast<double>(frames) / 44100.0); !ok) {
        return std::unexpected(
            PlayerError::make(PlayerError::Kind::length, {}, ok.error().display()));
    }
    // The caller's own bound, applied after the general song length check and to whichever length
    // was chosen above.
    if (frames > max_frames) {
        return std::unexpected(
            PlayerError::make(PlayerError::Kind::length, {},
                              fmt::format("song '{}' lasts longer than the limit of {} s",
                                          track::excerpt(song.song), max_frames / 44100)));
    }
    return frames;
}

std::vector<MixerLayer> mixer_layers(const RenderedSong& song,
                                     std::vector<LayerControls>* controls) {
    std::vector<MixerLayer> layers;
    for (std::size_t i = 0; i < song.buffers.size(); ++i) {
        // A layer without a buffer is skipped in both outputs, so the controls stay parallel to
        // the returned layers, though not to song.layers.
        if (!song.buffers[i]) continue;
        const Layer& layer = *song.layers[i];
        MixerLayer mix;
        mix.buffer = song.buffers[i];
        if (layer.loop) {
            mix.loops = true;
            const std::uint64_t skip = frame_at(song.tempo.seconds_at(layer.loop->skip));
            // The skip is capped in frames, then doubled into an index of interleaved floats. In a
            // buffer of 44100 frames, a skip of 22050 gives 44100, and one past the end gives
            // 88200, the buffer's size.
            mix.loop_start =
                static_cast<std::size_t>(std::min<std::uint64_t>(skip, mix.buffer->size() / 2) * 2);
        }
        layers.push_back(std::move(mix));
        if (controls) controls->push_back(initial_controls(layer, song.params));
    }
    return layers;
}

// The live song mix, run here without a device: what playback would produce.
std::vector<float> mix_song(const RenderedSong& song, std::uint64_t frames, float master) {
    MixSetup setup;
    setup.layers = mixer_layers(song, &setup.controls);
    // Needs the controls that mixer_layers has just filled in, so the order of these two lines
    // matters.
    setup.shared = std::make_shared<SharedMix>(setup.controls, master);
    if (song.level) setup.level = song.level->curve;
    SpentQueue spent;
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    {
        // The inner scope destroys the mix before the queue it points to is emptied, and the queue
        // is declared outside so that it outlives the mix.
        MasterMix mix(make_mix_state(std::move(setup)), &spent);
        mix.fill(out);
    }
    free_spent(spent);
    return out;
}

}  // namespace velorin
