#include "audio/system/resampler.hpp"

#include <algorithm>

#include <soxr.h>

namespace velorin {

namespace {

// The largest input/output ratio the converter is built for: 48000 Hz out
// of a 44100 Hz source played at the highest speed, with room for other rates.
constexpr double max_ratio = 8.0;

// Priming: output blocks run at each ratio (soxr's buffers stop growing
// after about 40 blocks of 512 frames), then single frames pulled with small
// input pieces so that little silence stays read ahead, and the most frames
// skipped looking for the input's first sound.
constexpr std::size_t prime_blocks = 48;
constexpr std::size_t drain_frames = 600;
constexpr std::size_t drain_piece = 8;
constexpr std::size_t max_leading_silence = 4096;

}  // namespace

Resampler::Resampler(std::unique_ptr<Source> input) : input_(std::move(input)) {
  if (!input_) return;
  channels_ = std::clamp(input_->channels(), 1u, 2u);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // Medium quality keeps the filter, and with it the delay a key press
  // waits for, short; it is far above what the ear notices at these rates.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, SOXR_VR);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(max_ratio, 1.0, channels_, &error, &io, &quality, &runtime);
  if (error == nullptr) error = soxr_set_input_fn(soxr_, supply_input, this, block);
  if (error != nullptr) {
    soxr_delete(soxr_);
    soxr_ = nullptr;
    return;
  }
  // The first ratio is set at once; later changes glide (a glide from the
  // ratio the converter was built with would take far too long).
  soxr_set_io_ratio(soxr_, static_cast<double>(input_->rate()) / output_rate, 0);
}

Resampler::~Resampler() { soxr_delete(soxr_); }

void Resampler::set_speed(double speed) {
  if (!soxr_ || !input_) return;
  speed = std::clamp(speed, min_speed, max_speed);
  speed_ = speed;
  const double ratio = static_cast<double>(input_->rate()) * speed / output_rate;
  // Glide to the new ratio over 240 output frames (5 ms) so that changes
  // of speed never click.
  soxr_set_io_ratio(soxr_, std::min(ratio, max_ratio), 240);
}

void Resampler::prime(bool variable_speed) {
  if (!soxr_ || !input_) return;
  const double ratio = static_cast<double>(input_->rate()) / output_rate;
  priming_ = true;
  const auto run = [&](double r) {
    soxr_set_io_ratio(soxr_, std::min(r, max_ratio), 0);
    for (std::size_t i = 0; i < prime_blocks; ++i) soxr_output(soxr_, out_.data(), block);
  };
  if (variable_speed) {
    run(ratio * max_speed);
    run(ratio * min_speed);
  }
  run(ratio);
  soxr_set_io_ratio(soxr_, ratio * speed_, 0);
  piece_ = drain_piece;
  for (std::size_t i = 0; i < drain_frames; ++i) soxr_output(soxr_, out_.data(), 1);
  piece_ = block;
  priming_ = false;
  if (variable_speed) return;
  // Output of the silence alone is exactly zero; the first frame that is not
  // is where the real input begins.
  for (std::size_t skipped = 0; skipped < max_leading_silence; ++skipped) {
    if (soxr_output(soxr_, out_.data(), 1) == 0) {
      drained_ = true;
      return;
    }
    if (out_[0] != 0.0f || (channels_ == 2 && out_[1] != 0.0f)) {
      first_ = {out_[0], channels_ == 2 ? out_[1] : out_[0]};
      has_first_ = true;
      return;
    }
  }
}

std::size_t Resampler::supply_input(void* state, const void** data, std::size_t requested) {
  auto* self = static_cast<Resampler*>(state);
  *data = self->in_.data();
  if (self->priming_) {
    const std::size_t n = std::min(requested, self->piece_);
    std::fill(self->in_.begin(), self->in_.begin() + static_cast<std::ptrdiff_t>(n * self->channels_), 0.0f);
    return n;
  }
  if (self->input_ended_) return 0;
  const std::size_t want = std::min(requested, block);
  const std::size_t got = self->input_->fill(std::span(self->in_.data(), want * self->channels_));
  if (got < want) self->input_ended_ = true;
  return got;  // 0 with data set: the end of the input
}

std::size_t Resampler::fill(std::span<float> out) {
  const std::size_t wanted = out.size() / 2;
  std::size_t done = 0;
  if (has_first_ && wanted > 0) {
    out[0] = first_[0];
    out[1] = first_[1];
    has_first_ = false;
    done = 1;
  }
  if (!soxr_ || drained_) return done;
  while (done < wanted) {
    // soxr pulls from the input only what these frames need.
    const std::size_t made = soxr_output(soxr_, out_.data(), std::min(wanted - done, block));
    float* target = out.data() + done * 2;
    if (channels_ == 1) {
      for (std::size_t i = 0; i < made; ++i) target[2 * i] = target[2 * i + 1] = out_[i];
    } else {
      std::copy(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(made * 2), target);
    }
    done += made;
    if (made == 0) {
      drained_ = true;
      break;
    }
  }
  return done;
}

}  // namespace velorin
