#pragma once
// The run in progress: a lanes run or a piano run.
#include <array>
#include <cstdint>
#include <variant>

#include "game/piano/piano_judge.hpp"
#include "game/play/play.hpp"

namespace velorin {

class Session {
public:
    explicit Session(Play play) : run_(std::move(play)) {}
    explicit Session(PianoJudge judge) : run_(std::move(judge)) {}

    bool is_piano() const { return std::holds_alternative<PianoJudge>(run_); }
    Play* lanes() { return std::get_if<Play>(&run_); }
    const Play* lanes() const { return std::get_if<Play>(&run_); }
    PianoJudge* piano() { return std::get_if<PianoJudge>(&run_); }
    const PianoJudge* piano() const { return std::get_if<PianoJudge>(&run_); }

    std::uint32_t score() const;
    Rank rank() const;
    float accuracy() const;
    std::array<std::uint32_t, 4> counts() const;
    std::uint32_t combo() const;
    std::uint32_t max_combo() const;
    float hp() const;
    float end_time() const;
    bool finished(float time) const;

private:
    std::variant<Play, PianoJudge> run_;
};

}  // namespace velorin
