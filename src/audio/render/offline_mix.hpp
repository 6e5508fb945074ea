#pragma once
// The song mix of a rendered song computed offline, as playback would start
// it: each layer with its initial volume, pan and cutoff, looping layers
// repeating their loop, master volume 1 and the mix's soft clip.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer/loudness.hpp"
#include "audio/mixer/master_mix.hpp"
#include "audio/mixer/shared_mix.hpp"
#include "audio/player_error.hpp"
#include "audio/render/song_render.hpp"

namespace velorin {

// The controls a layer starts with: the bound parameter's value (a missing
// one reads 0) or the fixed value.
LayerControls initial_controls(const Layer& layer, const ParamValues& params);

// Frames of the mix: the song's end at its tempo; a song of length 0 runs
// as long as its longest buffer. Fails when that is more than `max_frames`.
[[nodiscard]] std::expected<std::uint64_t, PlayerError> mix_frames(const RenderedSong& song,
                                                                   std::uint64_t max_frames);

// The song's rendered layers as the live mix reads them (skipped layers
// left out), with their initial controls appended to `controls` when given.
std::vector<MixerLayer> mixer_layers(const RenderedSong& song,
                                     std::vector<LayerControls>* controls);

// Interleaved stereo floats at 44100 frames per second, `frames` long, at
// the master volume given; a levelled song plays at its level's gain.
std::vector<float> mix_song(const RenderedSong& song, std::uint64_t frames, float master = 1.0f);

}  // namespace velorin
