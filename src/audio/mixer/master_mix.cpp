#include "audio/mixer/master_mix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "audio/mixer/loudness.hpp"

namespace velorin {

namespace {

// Every control change is followed by a one-pole step of this size per frame.
constexpr float smoothing = 0.005f;
// Closer than this to its target, a smoothed control takes the target (far
// below anything audible), so that the mix stops smoothing.
constexpr float settle = 1e-6f;

float smooth(float value, float target) {
    if (value == target) return value;
    const float next = value + (target - value) * smoothing;
    return std::abs(target - next) < settle ? target : next;
}

// The one-pole low-pass step for a cutoff in Hz at the song mix's rate.
float coefficient_for(float cutoff) {
    return 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / 44100.0f);
}

// A hold fades the mix out over the 30 ms before its frame, and back in over
// 30 ms once it is cleared.
constexpr double hold_fade_frames = 44100.0 * 0.03;
constexpr double hold_step = 1.0 / hold_fade_frames;

// A levelled song's gain on `frames` frames of the sum that start at `frame`.
void apply_level(const LevelCurve& level, std::uint64_t frame, float* sum, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        const float gain = level.at(frame + f);
        sum[2 * f] *= gain;
        sum[2 * f + 1] *= gain;
    }
}

bool layer_ended(const MixerLayer& layer) {
    const std::size_t length = layer.buffer ? layer.buffer->size() : 0;
    if (layer.loops && layer.loop_start + 1 < length) return false;
    return layer.position + 1 >= length;
}

}  // namespace

MixState::~MixState() {
    for (std::size_t i = 0; i < active_count; ++i) delete active[i];
    delete pending;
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
    state->level = std::move(setup.level);
    state->frame = setup.start_frame;
    if (setup.self_loop) {
        state->loop_start_frame = setup.self_loop->first;
        state->loop_end_frame = setup.self_loop->second;
    }
    state->follower_frame = setup.follower_frame;
    state->take_over_frame = setup.take_over_frame;
    state->followers = std::move(setup.followers);
    state->stingers = std::move(setup.stingers);
    seek_layers(state->layers, state->frame);
    state->slots.resize(state->layers.size());
    for (std::size_t i = 0; i < state->slots.size(); ++i) {
        const LayerControls controls =
            i < setup.controls.size() ? setup.controls[i] : LayerControls{};
        LayerSlot& slot = state->slots[i];
        slot.volume = controls.volume;
        slot.pan = std::clamp(controls.pan, -1.0f, 1.0f);
        slot.gains = relative_pan_gains(slot.pan);
        slot.filtered = controls.cutoff > 0.0f;
        // A filter starts where its cutoff stands, not closed.
        slot.target_cutoff = std::max(controls.cutoff, 0.0f);
        slot.target_coefficient = coefficient_for(slot.target_cutoff);
        slot.coefficient = slot.target_coefficient;
    }
    if (state->shared) state->shared->set_position(state->frame);
    return state;
}

MasterMix::MasterMix(std::unique_ptr<MixState> state, SpentQueue* spent)
    : state_(state.release()), spent_(spent) {}

MasterMix::~MasterMix() {
    delete state_;
    while (retired_first_) delete std::exchange(retired_first_, retired_first_->next_spent);
}

void MasterMix::flush_retired() {
    while (retired_first_) {
        Disposable* next = retired_first_->next_spent;  // read first: once sent it is not ours
        if (!spent_->push(retired_first_)) return;
        retired_first_ = next;
    }
    retired_last_ = nullptr;
}

void MasterMix::retire(Disposable* item) {
    flush_retired();
    if (!retired_first_ && spent_->push(item)) return;
    item->next_spent = nullptr;
    if (retired_last_) {
        retired_last_->next_spent = item;
    } else {
        retired_first_ = item;
    }
    retired_last_ = item;
}

bool MasterMix::ended(const MixState& state) const {
    // A self-looping mix runs until it is stopped, also through silence after
    // its layers' buffers have ended and before the loop's end.
    if (state.loop_start_frame || state.pending) return false;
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
        stinger->delay =
            stinger->start_frame > state.frame ? stinger->start_frame - state.frame : 0;
        stinger->position = 0;
        state.active[state.active_count++] = stinger;
    }
}

namespace {

// The frame at which the pending follower takes over.
std::uint64_t take_over_at(const MixState& state) {
    if (state.pending && state.pending->take_over_frame) return *state.pending->take_over_frame;
    return state.follower_frame.value_or(UINT64_MAX);
}

}  // namespace

// Keeps the follower that arrived last; one it replaces is handed back.
void MasterMix::receive_followers(MixState& state) {
    if (!state.followers) return;
    while (auto follower = state.followers->queue.pop()) {
        if (state.pending) retire(state.pending);
        state.pending = *follower;
    }
}

// Replaces `state` by its pending follower once the follower's frame has come.
bool MasterMix::take_over(MixState*& state) {
    if (!state->pending || state->frame < take_over_at(*state)) return false;
    MixState* follower = state->pending;
    state->pending = nullptr;
    retire(state);
    state_ = state = follower;
    return true;
}

// Frames until something happens that the mix must see on its own frame: the
// self-loop's end, the follower frame or a pending follower's frame, the
// last frame of a mix that can end.
std::size_t MasterMix::frames_to_event(const MixState& state) const {
    std::size_t frames = frames_to_end_or_loop(state);
    if (state.pending && take_over_at(state) > state.frame) {
        frames = static_cast<std::size_t>(
            std::min<std::uint64_t>(frames, take_over_at(state) - state.frame));
    }
    return frames;
}

std::size_t MasterMix::frames_to_end_or_loop(const MixState& state) const {
    if (state.loop_start_frame) {
        return state.loop_end_frame > state.frame
                   ? static_cast<std::size_t>(
                         std::min<std::uint64_t>(state.loop_end_frame - state.frame, block_frames))
                   : 1;
    }
    if (state.follower_frame && state.followers) {
        // Waiting for a late follower: it is looked for on every frame.
        if (state.frame >= *state.follower_frame) return 1;
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(*state.follower_frame - state.frame, block_frames));
    }
    if (state.shared && state.shared->expects_follower()) return block_frames;
    std::size_t last = 0;
    for (const MixerLayer& layer : state.layers) {
        const std::size_t length = layer.buffer ? layer.buffer->size() : 0;
        if (layer.loops && layer.loop_start + 1 < length) return block_frames;
        if (layer.position + 1 < length) last = std::max(last, (length - layer.position) / 2);
    }
    return std::clamp<std::size_t>(last, 1, block_frames);
}

// Reads the layer's targets for the next `frames` frames and tells whether
// it can join a group: a filter that has reached its targets, over a stretch
// of its buffer without its end.
void MasterMix::prepare_layer(MixerLayer& layer, LayerSlot& slot, std::size_t index,
                              const SharedMix* shared, std::size_t frames) {
    slot.volume_target = shared ? shared->layer_volume(index) : 1.0f;
    slot.pan_target = shared ? shared->layer_pan(index) : 0.0f;
    slot.grouped = false;
    if (!slot.filtered) return;
    const float cutoff = shared ? std::max(shared->layer_cutoff(index), 0.0f) : 0.0f;
    if (cutoff != slot.target_cutoff) {
        slot.target_cutoff = cutoff;
        slot.target_coefficient = coefficient_for(cutoff);
    }
    const std::size_t length = layer.buffer ? layer.buffer->size() : 0;
    if (layer.position + 1 >= length && layer.loops && layer.loop_start + 1 < length)
        layer.position = layer.loop_start;
    slot.grouped = slot.volume == slot.volume_target && slot.pan == slot.pan_target &&
                   slot.coefficient == slot.target_coefficient &&
                   layer.position + 2 * frames <= length;
}

namespace {

// The settled one-pole filter of up to `n` layers side by side (each one the
// same step as alone, so the output does not depend on the grouping): their
// chains of a multiply and an add wait on each other no more.
struct FilterRun {
    const float* source;
    float* out;
    float keep, c, left, right;
};

template <std::size_t n>
void run_filters(FilterRun* runs, std::size_t frames) {
    std::array<FilterRun, n> r;
    std::copy(runs, runs + n, r.begin());
    for (std::size_t k = 0; k < frames; ++k) {
        for (std::size_t j = 0; j < n; ++j) {
            r[j].left = r[j].left * r[j].keep + r[j].c * r[j].source[2 * k];
            r[j].right = r[j].right * r[j].keep + r[j].c * r[j].source[2 * k + 1];
            r[j].out[2 * k] = r[j].left;
            r[j].out[2 * k + 1] = r[j].right;
        }
    }
    std::copy(r.begin(), r.end(), runs);
}

}  // namespace

// Adds every layer into `sum`, in layer order; grouped filters are run a
// group ahead of the layers between them.
void MasterMix::mix_layers(MixState& state, float* sum, std::size_t frames) {
    const std::size_t count = std::min(state.slots.size(), state.layers.size());
    const SharedMix* shared = state.shared.get();
    for (std::size_t i = 0; i < count; ++i)
        prepare_layer(state.layers[i], state.slots[i], i, shared, frames);
    std::size_t in_group = 0, next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        MixerLayer& layer = state.layers[i];
        LayerSlot& slot = state.slots[i];
        if (!slot.grouped) {
            mix_layer(layer, slot, sum, frames);
            continue;
        }
        if (next == in_group) {
            std::array<FilterRun, group_size> runs;
            std::array<std::size_t, group_size> members;
            in_group = next = 0;
            for (std::size_t j = i; j < count && in_group < group_size; ++j) {
                if (!state.slots[j].grouped) continue;
                const LayerSlot& s = state.slots[j];
                runs[in_group] =
                    FilterRun{state.layers[j].buffer->data() + state.layers[j].position,
                              filtered_[in_group].data(),
                              1.0f - s.coefficient,
                              s.coefficient,
                              s.left,
                              s.right};
                members[in_group++] = j;
            }
            switch (in_group) {
                case 4:
                    run_filters<4>(runs.data(), frames);
                    break;
                case 3:
                    run_filters<3>(runs.data(), frames);
                    break;
                case 2:
                    run_filters<2>(runs.data(), frames);
                    break;
                default:
                    run_filters<1>(runs.data(), frames);
                    break;
            }
            for (std::size_t g = 0; g < in_group; ++g) {
                LayerSlot& s = state.slots[members[g]];
                s.left = runs[g].left;
                s.right = runs[g].right;
                state.layers[members[g]].position += 2 * frames;
            }
        }
        const float* y = filtered_[next++].data();
        const float gain_left = slot.gains.left;
        const float gain_right = slot.gains.right;
        const float volume = slot.volume;
        for (std::size_t k = 0; k < frames; ++k) {
            sum[2 * k] += y[2 * k] * gain_left * volume;
            sum[2 * k + 1] += y[2 * k + 1] * gain_right * volume;
        }
    }
}

// Adds `frames` frames of one layer into `sum`: controls smoothed frame by
// frame until they reach their targets, then a plain loop.
void MasterMix::mix_layer(MixerLayer& layer, LayerSlot& slot, float* sum, std::size_t frames) {
    const float volume_target = slot.volume_target;
    const float pan_target = slot.pan_target;
    const std::vector<float>* buffer = layer.buffer.get();
    const std::size_t length = buffer ? buffer->size() : 0;
    std::size_t f = 0;
    while (f < frames) {
        if (layer.position + 1 >= length && layer.loops && layer.loop_start + 1 < length)
            layer.position = layer.loop_start;
        // A run of frames from the buffer, or silence once it has ended.
        const float* source = nullptr;
        std::size_t run = frames - f;
        if (layer.position + 1 < length) {
            source = buffer->data() + layer.position;
            run = std::min(run, (length - layer.position) / 2);
            layer.position += 2 * run;
        }
        float* out = sum + 2 * f;
        f += run;
        std::size_t k = 0;
        // The slot's controls in locals: written through `slot`, each of them
        // would be stored and loaded again around every sample added to `out`.
        float volume = slot.volume;
        float pan = slot.pan;
        PanGains gains = slot.gains;
        float coefficient = slot.coefficient;
        float left = slot.left;
        float right = slot.right;
        const bool filtered = slot.filtered;
        const float target_coefficient = slot.target_coefficient;
        const auto settled = [&] {
            return volume == volume_target && pan == pan_target &&
                   (!filtered || coefficient == target_coefficient);
        };
        for (; k < run && !settled(); ++k) {
            float x_left = source ? source[2 * k] : 0.0f;
            float x_right = source ? source[2 * k + 1] : 0.0f;
            volume = smooth(volume, volume_target);
            const float next_pan = smooth(pan, pan_target);
            if (next_pan != pan) {
                pan = next_pan;
                gains = relative_pan_gains(pan);
            }
            if (filtered) {
                coefficient = smooth(coefficient, target_coefficient);
                left += coefficient * (x_left - left);
                right += coefficient * (x_right - right);
                x_left = left;
                x_right = right;
            }
            out[2 * k] += x_left * gains.left * volume;
            out[2 * k + 1] += x_right * gains.right * volume;
        }
        slot.volume = volume;
        slot.pan = pan;
        slot.gains = gains;
        slot.coefficient = coefficient;
        const float gain_left = gains.left;
        const float gain_right = gains.right;
        if (filtered) {
            // The same step as above written so that only a multiply and an add
            // wait for the previous frame.
            const float c = coefficient;
            const float keep = 1.0f - c;
            for (; k < run; ++k) {
                left = left * keep + c * (source ? source[2 * k] : 0.0f);
                right = right * keep + c * (source ? source[2 * k + 1] : 0.0f);
                out[2 * k] += left * gain_left * volume;
                out[2 * k + 1] += right * gain_right * volume;
            }
            slot.left = left;
            slot.right = right;
        } else if (source) {
            for (; k < run; ++k) {
                out[2 * k] += source[2 * k] * gain_left * volume;
                out[2 * k + 1] += source[2 * k + 1] * gain_right * volume;
            }
        }
    }
}

// Adds the playing stingers into `sum`; those that finish are handed back.
void MasterMix::mix_stingers(MixState& state, float* sum, std::size_t frames) {
    take_stingers(state);
    for (std::size_t i = 0; i < state.active_count;) {
        Stinger* stinger = state.active[i];
        std::size_t f = static_cast<std::size_t>(std::min<std::uint64_t>(stinger->delay, frames));
        stinger->delay -= f;
        const std::vector<float>* buffer = stinger->buffer.get();
        const std::size_t length = buffer ? buffer->size() : 0;
        for (; f < frames && stinger->position + 1 < length; ++f) {
            sum[2 * f] += (*buffer)[stinger->position];
            sum[2 * f + 1] += (*buffer)[stinger->position + 1];
            stinger->position += 2;
        }
        if (f == frames && (stinger->delay > 0 || stinger->position + 1 < length)) {
            ++i;
            continue;
        }
        // Finished: handed back in order, the rest moves up.
        retire(stinger);
        for (std::size_t k = i + 1; k < state.active_count; ++k)
            state.active[k - 1] = state.active[k];
        --state.active_count;
    }
}

std::size_t MasterMix::fill(std::span<float> out) {
    const std::size_t frames = out.size() / 2;
    if (done_) return 0;
    std::size_t done = 0;
    while (done < frames) {
        if (retired_first_) flush_retired();
        MixState* state = state_;
        receive_followers(*state);
        // A follower continues from its own state in the same call.
        if (take_over(state)) receive_followers(*state);
        if (state->loop_start_frame && state->frame >= state->loop_end_frame) {
            state->frame = *state->loop_start_frame;
            state->run = 0;
            seek_layers(state->layers, state->frame);
        }
        if (ended(*state)) {
            done_ = true;
            if (state->shared) state->shared->set_ended();
            return done;
        }
        const std::uint64_t hold = state->shared ? state->shared->hold() : SharedMix::no_hold;
        if (hold != SharedMix::no_hold && state->frame >= hold &&
            (hold_gain_ == 0.0 || !sounded_)) {
            // At rest (from the start when nothing has sounded yet): silence,
            // and the frame count stands still.
            hold_gain_ = 0.0;
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(2 * done), out.end(), 0.0f);
            return frames;
        }
        const std::size_t n = frames_before_rest(state->frame, hold,
                                                 std::min(frames - done, frames_to_event(*state)));
        float* sum = sum_.data();
        std::fill(sum, sum + 2 * n, 0.0f);
        const SharedMix* shared = state->shared.get();
        mix_layers(*state, sum, n);
        mix_stingers(*state, sum, n);
        const float master = shared ? shared->master_volume() : 1.0f;
        float* target = out.data() + 2 * done;
        if (state->level.active()) apply_level(state->level, state->frame, sum, n);
        for (std::size_t k = 0; k < 2 * n; ++k) target[k] = soft_clip(sum[k] * master);
        fade_for_hold(target, n, state->frame, hold);
        sounded_ = true;
        state->frame += n;
        state->run += n;
        if (state->shared) {
            state->shared->set_position(state->frame);
            state->shared->set_run(state->run);
        }
        done += n;
    }
    return frames;
}

std::size_t MasterMix::frames_before_rest(std::uint64_t frame, std::uint64_t hold,
                                          std::size_t n) const {
    if (hold == SharedMix::no_hold) return n;
    if (frame < hold) return static_cast<std::size_t>(std::min<std::uint64_t>(n, hold - frame));
    // The hold came after its frame had passed: the mix fades out from here.
    const auto left = static_cast<std::size_t>(std::ceil(hold_gain_ / hold_step - 1e-6));
    return std::clamp<std::size_t>(left, 1, n);
}

void MasterMix::fade_for_hold(float* out, std::size_t n, std::uint64_t frame, std::uint64_t hold) {
    const bool held = hold != SharedMix::no_hold;
    if (hold_gain_ == 1.0 && (!held || (hold > frame && hold - frame >= n + hold_fade_frames)))
        return;
    for (std::size_t f = 0; f < n; ++f) {
        double gain = hold_gain_;
        if (!held) {
            gain = std::min(gain + hold_step, 1.0);
        } else if (frame + f >= hold) {
            gain = std::max(gain - hold_step, 0.0);
        } else {
            // The ramp that reaches 0 on the hold frame; from above it (a
            // hold set late) the gain goes down in a straight line to 0
            // there, which on the ramp is the ramp itself.
            const auto remaining = static_cast<double>(hold - frame - f);
            const double ramp = std::min(remaining / hold_fade_frames, 1.0);
            gain = gain <= ramp ? std::min(gain + hold_step, ramp)
                                : gain * remaining / (remaining + 1.0);
        }
        hold_gain_ = gain;
        const auto g = static_cast<float>(gain);
        out[2 * f] *= g;
        out[2 * f + 1] *= g;
    }
    if (held && frame + n >= hold) {
        if (frame < hold || hold_gain_ <= hold_step * 1e-6) hold_gain_ = 0.0;
    }
}

}  // namespace velorin
