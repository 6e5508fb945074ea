#include "audio/system/tee.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace velorin {

namespace {

// The converter's filters, fed silence after a sound, settle on denormal
// values that never reach zero; arithmetic on them is several times slower.
// The output is computed with denormals flushed to zero, and the caller's
// mode is restored afterwards.
class DenormalsAsZero {
  public:
#if defined(__SSE__)
    DenormalsAsZero() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | flush_bits);
    }
    ~DenormalsAsZero() {
        _mm_setcsr(saved_);
    }

  private:
    static constexpr unsigned flush_bits = 0x8040;  // flush to zero, denormals are zero
    unsigned saved_;
#endif
};

}  // namespace

void Tee::set_master_volume(float volume) {
    if (!std::isfinite(volume)) return;
    target_.store(std::max(volume, 0.0f), std::memory_order_relaxed);
}

void Tee::fill(std::span<float> out) {
    const DenormalsAsZero flushed;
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
