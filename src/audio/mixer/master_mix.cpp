#include "audio/mixer/master_mix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/mixer/loudness.hpp"

namespace velorin {

namespace {

// Every control change is followed by a one-pole step of this size per frame.
constexpr float smoothing = 0.005f;

bool layer_ended(const MixerLayer& layer) {
  const std::size_t length = layer.buffer ? layer.buffer->size() : 0;
  if (layer.loops && layer.loop_start + 1 < length) return false;
  return layer.position + 1 >= length;
}

}  // namespace

MixState::~MixState() {
  for (std::size_t i = 0; i < active_count; ++i) delete active[i];
}

void seek_layers(std::vector<MixerLayer>& layers, std::uint64_t frame) {
  for (MixerLayer& layer : layers) {
    const std::size_t length = layer.buffer ? layer.buffer->size() : 0;
    const std::uint64_t wanted = frame > (UINT64_MAX / 2) ? UINT64_MAX : frame * 2;
    std::uint64_t p = wanted;
    if (layer.loops && layer.loop_start < length && p >= length) {
      p = layer.loop_start + (p - length) % (length - layer.loop_start);
    }
    layer.position = static_cast<std::size_t>(std::min<std::uint64_t>(p, length));
  }
}

std::unique_ptr<MixState> make_mix_state(MixSetup setup) {
  auto state = std::make_unique<MixState>();
  state->layers = std::move(setup.layers);
  state->shared = std::move(setup.shared);
  state->frame = setup.start_frame;
  if (setup.self_loop) {
    state->loop_start_frame = setup.self_loop->first;
    state->loop_end_frame = setup.self_loop->second;
  }
  state->follower_frame = setup.follower_frame;
  state->followers = std::move(setup.followers);
  state->stingers = std::move(setup.stingers);
  seek_layers(state->layers, state->frame);
  state->slots.resize(state->layers.size());
  for (std::size_t i = 0; i < state->slots.size(); ++i) {
    const LayerControls controls = i < setup.controls.size() ? setup.controls[i] : LayerControls{};
    LayerSlot& slot = state->slots[i];
    slot.volume = controls.volume;
    slot.pan = std::clamp(controls.pan, -1.0f, 1.0f);
    slot.gains = relative_pan_gains(slot.pan);
    slot.filtered = controls.cutoff > 0.0f;
    // A filter starts where its cutoff stands, not closed.
    slot.target_cutoff = std::max(controls.cutoff, 0.0f);
    slot.target_coefficient = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * slot.target_cutoff / 44100.0f);
    slot.coefficient = slot.target_coefficient;
  }
  if (state->shared) state->shared->set_position(state->frame);
  return state;
}

MasterMix::MasterMix(std::unique_ptr<MixState> state, SpentQueue* spent) : state_(state.release()), spent_(spent) {}

MasterMix::~MasterMix() {
  delete state_;
  for (std::size_t i = 0; i < retired_count_; ++i) delete retired_[i];
}

void MasterMix::flush_retired() {
  std::size_t sent = 0;
  while (sent < retired_count_ && spent_->push(retired_[sent])) ++sent;
  if (sent == 0) return;
  std::copy(retired_.begin() + static_cast<std::ptrdiff_t>(sent),
            retired_.begin() + static_cast<std::ptrdiff_t>(retired_count_), retired_.begin());
  retired_count_ -= sent;
}

void MasterMix::retire(Disposable* item) {
  flush_retired();
  if (retired_count_ == 0 && spent_->push(item)) return;
  if (retired_count_ < retired_.size()) retired_[retired_count_++] = item;
}

bool MasterMix::ended(const MixState& state) const {
  // A self-looping mix runs until it is stopped, also through silence after
  // its layers' buffers have ended and before the loop's end.
  if (state.loop_start_frame) return false;
  if (state.shared && state.shared->expects_follower()) return false;
  if (state.follower_frame && state.frame < *state.follower_frame) return false;
  return std::all_of(state.layers.begin(), state.layers.end(), layer_ended);
}

void MasterMix::take_stingers(MixState& state) {
  if (!state.stingers) return;
  while (state.active_count < state.active.size()) {
    auto pending = state.stingers->queue.pop();
    if (!pending) break;
    Stinger* stinger = *pending;
    stinger->delay = stinger->start_frame > state.frame ? stinger->start_frame - state.frame : 0;
    stinger->position = 0;
    state.active[state.active_count++] = stinger;
  }
}

bool MasterMix::next_frame(float& left, float& right) {
  if (retired_count_ > 0) flush_retired();
  MixState* state = state_;
  if (state->loop_start_frame && state->frame >= state->loop_end_frame) {
    state->frame = *state->loop_start_frame;
    seek_layers(state->layers, state->frame);
  } else if (state->follower_frame && state->frame >= *state->follower_frame && state->followers) {
    if (auto follower = state->followers->queue.pop()) {
      retire(state);
      state_ = state = *follower;
    }
  }
  if (ended(*state)) return false;

  float sum_left = 0.0f;
  float sum_right = 0.0f;
  const std::size_t count = std::min(state->slots.size(), state->layers.size());
  const SharedMix* shared = state->shared.get();
  for (std::size_t i = 0; i < count; ++i) {
    MixerLayer& layer = state->layers[i];
    LayerSlot& slot = state->slots[i];
    const std::vector<float>* buffer = layer.buffer.get();
    const std::size_t length = buffer ? buffer->size() : 0;
    float x_left = 0.0f;
    float x_right = 0.0f;
    if (layer.position + 1 >= length && layer.loops && layer.loop_start + 1 < length) layer.position = layer.loop_start;
    if (layer.position + 1 < length) {
      x_left = (*buffer)[layer.position];
      x_right = (*buffer)[layer.position + 1];
      layer.position += 2;
    }
    const float volume_target = shared ? shared->layer_volume(i) : 1.0f;
    if (slot.volume != volume_target) slot.volume += (volume_target - slot.volume) * smoothing;
    const float pan_target = shared ? shared->layer_pan(i) : 0.0f;
    if (slot.pan != pan_target) {
      const float pan = slot.pan + (pan_target - slot.pan) * smoothing;
      if (pan != slot.pan) {
        slot.pan = pan;
        slot.gains = relative_pan_gains(pan);
      }
    }
    if (slot.filtered) {
      const float cutoff = shared ? std::max(shared->layer_cutoff(i), 0.0f) : 0.0f;
      if (cutoff != slot.target_cutoff) {
        slot.target_cutoff = cutoff;
        slot.target_coefficient = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / 44100.0f);
      }
      slot.coefficient += (slot.target_coefficient - slot.coefficient) * smoothing;
      slot.left += slot.coefficient * (x_left - slot.left);
      slot.right += slot.coefficient * (x_right - slot.right);
      x_left = slot.left;
      x_right = slot.right;
    }
    sum_left += x_left * slot.gains.left * slot.volume;
    sum_right += x_right * slot.gains.right * slot.volume;
  }

  take_stingers(*state);
  for (std::size_t i = 0; i < state->active_count;) {
    Stinger* stinger = state->active[i];
    if (stinger->delay > 0) {
      --stinger->delay;
      ++i;
      continue;
    }
    const std::vector<float>* buffer = stinger->buffer.get();
    if (buffer && stinger->position + 1 < buffer->size()) {
      sum_left += (*buffer)[stinger->position];
      sum_right += (*buffer)[stinger->position + 1];
      stinger->position += 2;
      ++i;
      continue;
    }
    // Finished: handed back in order, the rest moves up.
    retire(stinger);
    for (std::size_t k = i + 1; k < state->active_count; ++k) state->active[k - 1] = state->active[k];
    --state->active_count;
  }

  const float master = shared ? shared->master_volume() : 1.0f;
  left = soft_clip(sum_left * master);
  right = soft_clip(sum_right * master);
  ++state->frame;
  if (state->shared) state->shared->set_position(state->frame);
  return true;
}

std::size_t MasterMix::fill(std::span<float> out) {
  const std::size_t frames = out.size() / 2;
  if (done_) return 0;
  for (std::size_t f = 0; f < frames; ++f) {
    if (!next_frame(out[2 * f], out[2 * f + 1])) {
      done_ = true;
      if (state_->shared) state_->shared->set_ended();
      return f;
    }
  }
  return frames;
}

}  // namespace velorin
