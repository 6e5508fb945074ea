#include "game/play/session.hpp"

namespace velorin {

std::uint32_t Session::score() const {
    return std::visit([](const auto& run) { return run.score(); }, run_);
}

Rank Session::rank() const {
    return std::visit([](const auto& run) { return run.rank(); }, run_);
}

float Session::accuracy() const {
    return std::visit([](const auto& run) { return run.accuracy(); }, run_);
}

std::array<std::uint32_t, 4> Session::counts() const {
    return std::visit([](const auto& run) { return run.counts(); }, run_);
}

std::uint32_t Session::combo() const {
    return std::visit([](const auto& run) { return run.combo(); }, run_);
}

std::uint32_t Session::max_combo() const {
    return std::visit([](const auto& run) { return run.max_combo(); }, run_);
}

float Session::hp() const {
    return std::visit([](const auto& run) { return run.health(); }, run_);
}

float Session::end_time() const {
    return std::visit([](const auto& run) { return run.end_time(); }, run_);
}

bool Session::finished(float time) const {
    return std::visit([time](const auto& run) { return run.finished(time); }, run_);
}

}  // namespace velorin
