#include "audio/system/resampler.hpp"

#include <algorithm>

#include <soxr.h>

namespace velorin {

namespace {

// The largest input/output ratio the converter is built for: 48000 Hz out
// of a 44100 Hz source played at the highest speed, with room for other rates.
constexpr double max_ratio = 8.0;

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
  if (error != nullptr) {
    soxr_delete(soxr_);
    soxr_ = nullptr;
    return;
  }
  set_speed(1.0);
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

std::size_t Resampler::fill(std::span<float> out) {
  const std::size_t wanted = out.size() / 2;
  if (!soxr_ || drained_) return 0;
  std::size_t done = 0;
  while (done < wanted) {
    if (in_used_ == in_frames_ && !input_ended_) {
      in_frames_ = input_->fill(std::span(in_.data(), block * channels_));
      in_used_ = 0;
      if (in_frames_ < block) input_ended_ = true;
    }
    const std::size_t room = std::min(wanted - done, block);
    std::size_t used = 0;
    std::size_t made = 0;
    const bool flushing = input_ended_ && in_used_ == in_frames_;
    soxr_process(soxr_, flushing ? nullptr : in_.data() + in_used_ * channels_, in_frames_ - in_used_, &used,
                 out_.data(), room, &made);
    in_used_ += used;
    float* target = out.data() + done * 2;
    if (channels_ == 1) {
      for (std::size_t i = 0; i < made; ++i) target[2 * i] = target[2 * i + 1] = out_[i];
    } else {
      std::copy(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(made * 2), target);
    }
    done += made;
    if (flushing && made == 0) {
      drained_ = true;
      break;
    }
  }
  return done;
}

}  // namespace velorin
