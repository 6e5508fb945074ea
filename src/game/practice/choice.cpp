/*
 * Works out what the stored choices mean for a song of a given number of bars. The other methods
 * go through `last_bar`, so a To bar that is still 0 reaches them as the song's last bar.
 */
#include "game/practice/choice.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {

std::uint32_t PracticeChoice::last_bar(std::uint32_t bars) const {
    const std::uint32_t last = to_bar == 0 ? bars : std::min(to_bar, bars);
    // The From bar wins over the song's count: from 9 in a song of 6 bars gives 9, so the range
    // never runs backwards but can lie past the end.
    return std::max({last, from_bar, std::uint32_t{1}});
}

bool PracticeChoice::practising(std::uint32_t bars) const {
    return speed_percent != 100 || from_bar > 1 || last_bar(bars) < bars || loop || no_fail;
}

std::string PracticeChoice::summary(std::uint32_t bars) const {
    std::string text = fmt::format("{}%", speed_percent);
    const std::uint32_t last = last_bar(bars);
    if (from_bar > 1 || last < bars) {
        text += from_bar == last ? fmt::format("  bar {}", from_bar)
                                 : fmt::format("  bars {}-{}", from_bar, last);
    }
    if (loop) text += "  loop";
    if (no_fail) text += "  no fail";
    return text;
}

}  // namespace velorin
