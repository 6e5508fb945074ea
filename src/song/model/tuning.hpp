#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velorin {

// A pitch system: the ratios of the steps of one period (the first is 1) and
// the ratio of one period.
struct Tuning {
    std::vector<float> steps = twelve_tone_steps();
    float period = 2.0f;

    // Twelve-tone equal temperament (also what a default-constructed Tuning holds).
    static Tuning standard();
    // max(n, 1) equal steps of the octave.
    static Tuning equal(std::uint32_t n);

    std::size_t step_count() const { return steps.size(); }

    // Frequency ratio of a (possibly fractional) step number over step 0.
    float ratio(float pitch) const;

    bool operator==(const Tuning&) const = default;

  private:
    static std::vector<float> twelve_tone_steps();
};

// reference * tuning.ratio(pitch)
float pitch_to_frequency_in(const Tuning& tuning, float pitch, float reference);

// Slot indices into the steps of one period of a tuning.
struct Scale {
    std::vector<std::uint32_t> slots;

    // Moves a whole step number to the nearest slot (grid = steps per period,
    // 0 counts as 1); ties go to the lower candidate.
    std::int32_t snap(std::int32_t pitch, std::int32_t grid) const;

    bool operator==(const Scale&) const = default;
};

}  // namespace velorin
