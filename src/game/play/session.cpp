/*
 * Answers the tally and timing questions for whichever kind of run is held. Each getter hands a
 * generic lambda to `judged`, which calls it on the lanes run itself or on the piano run's judge,
 * so both must offer the same getters. Results are read afresh on each call.
 */
#include "game/play/session.hpp"

namespace velorin {

std::uint32_t Session::score() const {
    return judged([](const auto& run) { return run.score(); });
}

Rank Session::rank() const {
    return judged([](const auto& run) { return run.rank(); });
}

float Session::accuracy() const {
    return judged([](const auto& run) { return run.accuracy(); });
}

std::array<std::uint32_t, 4> Session::counts() const {
    return judged([](const auto& run) { return run.counts(); });
}

std::uint32_t Session::combo() const {
    return judged([](const auto& run) { return run.combo(); });
}

std::uint32_t Session::max_combo() const {
    return judged([](const auto& run) { return run.max_combo(); });
}

float Session::hp() const {
    return judged([](const auto& run) { return run.health(); });
}

// Branches by hand because the lambdas above return by value: with one of them this reference
// would point at a copy already gone.
const HitErrors& Session::hits() const {
    if (const Play* play = lanes()) return play->hits();
    return std::get<PianoPlay>(run_).judge().hits();
}

float Session::end_time() const {
    return judged([](const auto& run) { return run.end_time(); });
}

bool Session::finished(float time) const {
    return judged([time](const auto& run) { return run.finished(time); });
}

}  // namespace velorin
