#pragma once
// The short-lived pictures of a lanes run that the play view draws: hit
// sparks, lane and strike-line flashes and the judgement popup. The game
// starts them with `burst` and ages them once per step with `update`.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/judge/grade.hpp"

namespace velorin {

struct Spark {
    std::uint32_t lane = 0;
    float x = 0;  // offset from the lane's hit point, in lane widths
    float y = 0;
    float vx = 0;  // lane widths per second; negative vy goes up the screen
    float vy = 0;
    float age = 0;
    float life = 0;
    float size = 0;  // radius factor
};

struct Effects {
    static constexpr std::uint32_t fresh_seed = 0x9E3779B9u;
    static constexpr float popup_seconds = 0.7f;

    std::vector<Spark> sparks;
    float judgment_age = 0;
    std::optional<Grade> judgment;        // the grade the popup shows
    std::optional<float> judgment_error;  // its press's error (seconds, late positive)
    std::array<float, 4> lane_flash{};
    std::array<bool, 4> held{};  // lanes whose key is held down
    float strike_flash = 0;
    std::uint32_t seed = fresh_seed;

    // Starts the hit effect of one judgement: sparks by grade (none for a
    // miss), the lane's flash, the popup (with the press's `error`, none for
    // a miss), and the strike flash but for a miss.
    void burst(std::uint32_t lane, Grade grade, std::optional<float> error = std::nullopt);
    void update(float dt);
    // The popup's opacity for its age.
    float judgment_alpha() const;

  private:
    float next_random();
};

}  // namespace velorin
