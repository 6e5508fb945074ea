/*
 * Works out the swell from the age of a piano run's last judgement, or from the strike flash that
 * a lanes run's effects hold.
 */
#include "ui/view/combo_pulse.hpp"

#include <algorithm>

namespace velorin::ui {

namespace {
// The strike flash falls by 4 per second.
constexpr float pulse_seconds = 0.25f;
}  // namespace

float combo_pulse(const PlayView& view) {
    const Session* session = view.session;
    if (!session) return 0.0f;
    if (const PianoPlay* piano = session->piano()) {
        const auto& last = piano->last_judgement();
        if (!last || last->grade == Grade::Miss) return 0.0f;
        // At an age of 0.1 s this is 1 - 0.1 / 0.25 = 0.6.
        return std::clamp(1.0f - piano->judgement_age() / pulse_seconds, 0.0f, 1.0f);
    }
    if (!view.effects) return 0.0f;
    return std::clamp(view.effects->strike_flash, 0.0f, 1.0f);
}

}  // namespace velorin::ui
