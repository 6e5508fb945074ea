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
      const float next = gain_ + (target - gain_) * 0.002f;
      // Close to the target the step rounds away in float before the
      // difference falls below the snap distance; snap then as well.
      gain_ = std::fabs(target - next) < 0.00001f || next == gain_ ? target : next;
    }
    sample *= gain_;
  }
  capture_.push(out.data(), out.size());
}

}  // namespace velorin
