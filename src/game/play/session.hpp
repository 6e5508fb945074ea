/*
 * Holds exactly one run in a variant, its kind chosen by the constructor called, and reads its
 * results through `judged`. The pointer getters open up what only one kind of run has.
 */
#pragma once
// The run in progress: a lanes run or a piano run.
#include <array>
#include <cstdint>
#include <variant>

#include "game/piano/piano_play.hpp"
#include "game/play/play.hpp"

namespace velorin {

class Session {
  public:
    explicit Session(Play play) : run_(std::move(play)) {}
    explicit Session(PianoPlay piano) : run_(std::move(piano)) {}

    bool is_piano() const { return std::holds_alternative<PianoPlay>(run_); }
    // Null when the other kind of run is held. The pointer aims into this object, so it doesn't
    // follow the session when that is moved.
    Play* lanes() { return std::get_if<Play>(&run_); }
    const Play* lanes() const { return std::get_if<Play>(&run_); }
    PianoPlay* piano() { return std::get_if<PianoPlay>(&run_); }
    const PianoPlay* piano() const { return std::get_if<PianoPlay>(&run_); }

    std::uint32_t score() const;
    Rank rank() const;
    float accuracy() const;
    std::array<std::uint32_t, 4> counts() const;
    std::uint32_t combo() const;
    std::uint32_t max_combo() const;
    float hp() const;
    const HitErrors& hits() const;
    float end_time() const;
    bool finished(float time) const;

  private:
    // The judge of either run.
    template <class F>
    decltype(auto) judged(F&& read) const {
        // `read` has to compile for both types and return the same type for each, since
        // `decltype(auto)` deduces one type from the two returns.
        if (const Play* play = lanes()) return read(*play);
        return read(std::get<PianoPlay>(run_).judge());
    }

    std::variant<Play, PianoPlay> run_;
};

}  // namespace velorin
