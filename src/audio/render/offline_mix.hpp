#pragma once
// The song mix of a rendered song computed offline, as playback would start
// it: each layer with its initial volume, pan and cutoff, looping layers
// repeating their loop, master volume 1 and the mix's soft clip.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "audio/render/song_render.hpp"

namespace velorin {

// The mix's soft clip: unchanged up to 0.8, then a tanh knee towards 1.
float soft_clip(float x);

// The controls a layer starts with: the bound parameter's value (a missing
// one reads 0) or the fixed value.
struct LayerControls {
  float volume = 1.0f;
  float pan = 0.0f;
  float cutoff = 0.0f;  // Hz; 0 means no filter
};
LayerControls initial_controls(const Layer& layer, const ParamValues& params);

// Frames of the mix: the song's end at its tempo; a song of length 0 runs
// as long as its longest buffer. Fails when that is more than `max_frames`.
std::expected<std::uint64_t, std::string> mix_frames(const RenderedSong& song, std::uint64_t max_frames);

// Interleaved stereo floats at 44100 frames per second, `frames` long.
std::vector<float> mix_song(const RenderedSong& song, std::uint64_t frames);

}  // namespace velorin
