#include "audio/render/offline_mix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "audio/render/note_source.hpp"
#include "audio/synth/pan.hpp"
#include "song/track/format/values.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin {

namespace {

constexpr float knee = 0.8f;
constexpr float headroom = 0.19999999f;

// One layer while it is mixed: where it reads, where it loops, its gains.
struct MixLayer {
  const std::vector<float>* samples = nullptr;
  bool loops = false;
  std::size_t loop_start = 0;  // sample index, even
  std::size_t position = 0;    // sample index, even
  float left = 1.0f, right = 1.0f;
  bool filtered = false;
  float coefficient = 0.0f;
  float y_left = 0.0f, y_right = 0.0f;
};

}  // namespace

float soft_clip(float x) {
  const float a = std::fabs(x);
  if (!(a > knee)) return x;  // NaN stays NaN
  const float y = knee + headroom * std::tanh((a - knee) / headroom);
  return x < 0.0f ? -y : y;
}

LayerControls initial_controls(const Layer& layer, const ParamValues& params) {
  LayerControls controls;
  if (const VolumeBinding* binding = std::get_if<VolumeBinding>(&layer.volume)) {
    controls.volume = param_or_zero(params, binding->param) * binding->scale;
  } else {
    controls.volume = std::get<float>(layer.volume);
  }
  // A huge parameter value must not turn the mix infinite; NaN is silence.
  controls.volume = controls.volume > 0.0f ? std::min(controls.volume, max_layer_volume) : 0.0f;
  controls.pan = std::clamp(layer_pan(layer, params), -1.0f, 1.0f);
  if (layer.cutoff) controls.cutoff = layer.cutoff->cutoff_at(param_or_zero(params, layer.cutoff->param));
  return controls;
}

std::expected<std::uint64_t, std::string> mix_frames(const RenderedSong& song, std::uint64_t max_frames) {
  std::uint64_t frames = frame_at(song.tempo.seconds_at(song.length));
  if (song.length <= 0.0f) {
    frames = 0;
    for (const LayerBuffer& buffer : song.buffers) {
      if (buffer) frames = std::max<std::uint64_t>(frames, buffer->size() / 2);
    }
  }
  if (auto ok = check_song_seconds(song.song, static_cast<double>(frames) / 44100.0); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (frames > max_frames) {
    return std::unexpected(fmt::format("song '{}' lasts longer than the limit of {} s", track::excerpt(song.song),
                                       max_frames / 44100));
  }
  return frames;
}

std::vector<float> mix_song(const RenderedSong& song, std::uint64_t frames) {
  std::vector<MixLayer> layers;
  for (std::size_t i = 0; i < song.buffers.size(); ++i) {
    if (!song.buffers[i]) continue;
    const Layer& layer = *song.layers[i];
    const LayerControls controls = initial_controls(layer, song.params);
    const PanGains gains = relative_pan_gains(controls.pan);
    MixLayer mix;
    mix.samples = song.buffers[i].get();
    mix.left = gains.left * controls.volume;
    mix.right = gains.right * controls.volume;
    if (layer.loop) {
      mix.loops = true;
      const std::uint64_t skip = frame_at(song.tempo.seconds_at(layer.loop->skip));
      mix.loop_start = static_cast<std::size_t>(std::min<std::uint64_t>(skip, mix.samples->size() / 2) * 2);
    }
    if (controls.cutoff > 0.0f) {
      mix.filtered = true;
      mix.coefficient = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * controls.cutoff / 44100.0f);
    }
    layers.push_back(mix);
  }

  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
  for (MixLayer& layer : layers) {
    const std::vector<float>& samples = *layer.samples;
    const std::size_t size = samples.size() & ~std::size_t{1};
    for (std::size_t f = 0; f < frames; ++f) {
      if (layer.position >= size) {
        if (!layer.loops || layer.loop_start + 1 >= size) break;
        layer.position = layer.loop_start;
      }
      float l = samples[layer.position];
      float r = samples[layer.position + 1];
      layer.position += 2;
      if (layer.filtered) {
        layer.y_left += layer.coefficient * (l - layer.y_left);
        layer.y_right += layer.coefficient * (r - layer.y_right);
        l = layer.y_left;
        r = layer.y_right;
      }
      out[2 * f] += l * layer.left;
      out[2 * f + 1] += r * layer.right;
    }
  }
  for (float& x : out) x = soft_clip(x);
  return out;
}

}  // namespace velorin
