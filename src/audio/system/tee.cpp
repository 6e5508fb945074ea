#include "audio/system/tee.hpp"

#include <algorithm>
#include <cmath>

namespace velorin {

void Tee::set_master_volume(float volume) {
  if (!std::isfinite(volume)) return;
  target_.store(std::max(volume, 0.0f), std::memory_order_relaxed);
}

void Tee::fill(std::span<float> out) {
  mixer_.fill(out);
  const float target = target_.load(std::memory_order_relaxed);
  for (float& sample : out) {
    if (gain_ != target) {
      gain_ += (target - gain_) * 0.002f;
      if (std::fabs(target - gain_) < 0.00001f) gain_ = target;
    }
    sample *= gain_;
  }
  capture_.push(out.data(), out.size());
}

}  // namespace velorin
