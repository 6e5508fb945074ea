/*
 * Turns each judgement into short-lived visual state and lets that state decay with time. A burst
 * adds sparks to a growing list but overwrites the single popup, so the latest judgement is the
 * one shown. Each update moves and ages the sparks, then drops the spent ones and lowers the
 * flashes towards zero.
 */
#include "game/run/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorin {
namespace {

std::uint32_t sparks_of(Grade grade) {
    switch (grade) {
        case Grade::Perfect:
            return 26;
        case Grade::Great:
            return 18;
        case Grade::Good:
            return 10;
        case Grade::Miss:
            return 0;
    }
    return 0;
}

constexpr float lane_flash_seconds = 0.32f;
constexpr float strike_flash_rate = 4.0f;  // per second
constexpr float spark_gravity = 1.6f;      // lane widths per second²

}  // namespace

// A xorshift step: the same seed gives the same sparks, and a zero seed would stay zero. The top
// 24 bits over 2^24 give a value from 0 up to but not including 1.
float Effects::next_random() {
    std::uint32_t x = seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    seed = x;
    return static_cast<float>(x >> 8) / 16777216.0f;
}

void Effects::burst(std::uint32_t lane, Grade grade, std::optional<float> error) {
    const float pi = std::numbers::pi_v<float>;
    for (std::uint32_t i = 0; i < sparks_of(grade); ++i) {
        // Angles run from pi to 2 pi, where the sine is not positive, so sparks start upwards
        // before gravity bends them down.
        const float angle = pi + next_random() * pi;
        const float speed = 0.35f + next_random() * 0.9f;
        const float life = 0.35f + next_random() * 0.35f;
        const float size = 0.5f + next_random() * 0.6f;
        Spark spark;
        spark.lane = lane;
        spark.vx = std::cos(angle) * speed * 0.55f;
        spark.vy = std::sin(angle) * speed;
        spark.life = life;
        spark.size = size;
        sparks.push_back(spark);
    }
    if (lane < lane_flash.size()) lane_flash[lane] = 1.0f;
    judgment_age = 0;
    judgment = grade;
    judgment_error = error;
    if (grade != Grade::Miss) strike_flash = 1.0f;
}

void Effects::update(float dt) {
    for (Spark& spark : sparks) {
        spark.x += spark.vx * dt;
        spark.y += spark.vy * dt;
        spark.vy += spark_gravity * dt;
        spark.age += dt;
    }
    std::erase_if(sparks, [](const Spark& spark) { return spark.age >= spark.life; });
    for (float& flash : lane_flash) flash = std::max(flash - dt / lane_flash_seconds, 0.0f);
    if (judgment) {
        judgment_age += dt;
        if (judgment_age > popup_seconds) {
            judgment.reset();
            judgment_error.reset();
        }
    }
    strike_flash = std::max(strike_flash - strike_flash_rate * dt, 0.0f);
}

// Fades in over 0.06 s and out over the last 0.25 s: at age 0.6 the result is (0.7 - 0.6) * 4 =
// 0.4.
float Effects::judgment_alpha() const {
    const float in = std::clamp(judgment_age / 0.06f, 0.0f, 1.0f);
    const float out = std::clamp((popup_seconds - judgment_age) * 4.0f, 0.0f, 1.0f);
    return in * out;
}

}  // namespace velorin
