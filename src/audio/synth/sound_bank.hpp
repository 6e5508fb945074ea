#pragma once

#include <string_view>
#include <vector>

#include "song/model/sample.hpp"
#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// Name look-ups of the loaded document that the voice builders need. The
// layer renderer's bank over a whole document extends this with its own
// look-ups. Every result is owned by the bank and outlives the call; nullptr
// means the document has no entry of that name.
class SoundBank {
  public:
    virtual ~SoundBank() = default;

    virtual const Sound* find_sound(std::string_view name) const = 0;
    virtual const Sample* find_sample(std::string_view name) const = 0;
    // The points of a drawn wave (x in [0, 1)).
    virtual const std::vector<WavePoint>* find_wave(std::string_view name) const = 0;
};

}  // namespace velorin
