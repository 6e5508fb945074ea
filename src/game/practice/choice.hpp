#pragma once
// What the player chose for a practice run of one song: the speed, the bars
// played, looping them, and playing on whatever the health.
#include <cstdint>
#include <string>

namespace velorin {

struct PracticeChoice {
    static constexpr int min_speed = 50;  // percent
    static constexpr int max_speed = 150;
    static constexpr int speed_step = 5;

    int speed_percent = 100;
    std::uint32_t from_bar = 1;  // counted from 1
    std::uint32_t to_bar = 0;    // the last bar played; 0 until chosen: the song's last bar
    bool loop = false;
    bool no_fail = false;

    float speed() const { return static_cast<float>(speed_percent) / 100.0f; }
    // The last bar played of a song of `bars` bars.
    std::uint32_t last_bar(std::uint32_t bars) const;
    // Whether a run with these choices is a practice run (never a best score)
    // for a song of `bars` bars.
    bool practising(std::uint32_t bars) const;
    // "75%  bars 9-12  loop  no fail": the choices that differ from a plain
    // run, for the heads-up display and the results.
    std::string summary(std::uint32_t bars) const;
};

}  // namespace velorin
