/*
 * Edits one song's practice choices row by row and remembers them under the song's name. `open`
 * comes first: it loads the remembered choices, fits them to the song's present bars and resets
 * the cursor. `move` and `put_cursor` then pick a row, and `adjust` steps it and writes the
 * choices back to the map. The wait-for-keys flag is the caller's and is not remembered here.
 */
#include "game/practice/panel.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {

void PracticePanel::open(std::string song, BarGrid bars, bool piano) {
    song_ = std::move(song);
    bars_ = std::move(bars);
    piano_ = piano;
    choice_ = kept(song_).value_or(PracticeChoice{});
    // The song may have changed since: its bars bound the choices.
    choice_.from_bar = std::clamp<std::uint32_t>(choice_.from_bar, 1, bars_.count());
    // A 0 stays 0, so an unset To bar keeps following the song's end. The From bar must be clamped
    // before this, as `std::clamp` needs its lower bound no higher than the upper one. Bars 9-12
    // kept for a song that now has 8 become 8-8.
    if (choice_.to_bar != 0)
        choice_.to_bar = std::clamp(choice_.to_bar, choice_.from_bar, bars_.count());
    kept_[song_] = choice_;
    // Also keeps the cursor in range: a piano song has seven rows and any other six, and `row`
    // indexes them unchecked.
    cursor_ = 0;
    open_ = true;
}

std::vector<PracticeRow> PracticePanel::rows() const {
    std::vector<PracticeRow> rows{PracticeRow::Speed, PracticeRow::FromBar, PracticeRow::ToBar,
                                  PracticeRow::Loop, PracticeRow::NoFail};
    if (piano_) rows.push_back(PracticeRow::WaitForKeys);
    rows.push_back(PracticeRow::Start);
    return rows;
}

void PracticePanel::move(int delta) {
    const auto count = static_cast<long>(rows().size());
    // A negative remainder stays negative in C++, hence the second `+ count`: from row 0 of 6, a
    // step of -1 gives -1, then 5, the last row.
    cursor_ =
        static_cast<std::size_t>(((static_cast<long>(cursor_) + delta) % count + count) % count);
}

void PracticePanel::put_cursor(std::size_t row) {
    if (row < rows().size()) cursor_ = row;
}

// Only the sign of `direction` counts. The result comes from comparing before and after, so a step
// against a limit, such as faster at 150%, returns false.
bool PracticePanel::adjust(int direction, bool& wait_for_keys) {
    if (direction == 0) return false;
    const PracticeChoice before = choice_;
    const bool waited = wait_for_keys;
    const int step = direction > 0 ? 1 : -1;
    const std::uint32_t bars = bars_.count();
    // The bar in effect, so that an unset To bar steps from the song's end and not from 0.
    std::uint32_t to = choice_.last_bar(bars);
    switch (row()) {
        case PracticeRow::Speed:
            choice_.speed_percent =
                std::clamp(choice_.speed_percent + step * PracticeChoice::speed_step,
                           PracticeChoice::min_speed, PracticeChoice::max_speed);
            break;
        case PracticeRow::FromBar:
            // The sum is done in signed numbers: a step down from bar 1 gives 0, which the clamp
            // lifts back to 1.
            choice_.from_bar = std::clamp<std::uint32_t>(
                static_cast<std::uint32_t>(static_cast<int>(choice_.from_bar) + step), 1, bars);
            // The To bar never lies before the From bar.
            if (to < choice_.from_bar) choice_.to_bar = choice_.from_bar;
            break;
        case PracticeRow::ToBar:
            to = static_cast<std::uint32_t>(std::clamp<int>(static_cast<int>(to) + step,
                                                            static_cast<int>(choice_.from_bar),
                                                            static_cast<int>(bars)));
            // From here on the To bar is a number of its own. In a song of 20 bars, a step down
            // from unset stores 19.
            choice_.to_bar = to;
            break;
        case PracticeRow::Loop:
            choice_.loop = !choice_.loop;
            break;
        case PracticeRow::NoFail:
            choice_.no_fail = !choice_.no_fail;
            break;
        case PracticeRow::WaitForKeys:
            wait_for_keys = !wait_for_keys;
            break;
        case PracticeRow::Start:
            return false;
    }
    kept_[song_] = choice_;
    // Last bars are compared as they take effect, so going from unset to the song's last bar is no
    // change.
    return waited != wait_for_keys || before.speed_percent != choice_.speed_percent ||
           before.from_bar != choice_.from_bar || before.last_bar(bars) != choice_.last_bar(bars) ||
           before.loop != choice_.loop || before.no_fail != choice_.no_fail;
}

std::optional<PracticeChoice> PracticePanel::kept(const std::string& song) const {
    const auto found = kept_.find(song);
    if (found == kept_.end()) return std::nullopt;
    return found->second;
}

const char* PracticePanel::label(PracticeRow row) {
    switch (row) {
        case PracticeRow::Speed:
            return "Speed";
        case PracticeRow::FromBar:
            return "From bar";
        case PracticeRow::ToBar:
            return "To bar";
        case PracticeRow::Loop:
            return "Loop";
        case PracticeRow::NoFail:
            return "No fail";
        case PracticeRow::WaitForKeys:
            return "Wait for keys";
        case PracticeRow::Start:
            return "Start";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn about a
    // row added without a label.
    return "";
}

std::string PracticePanel::value(PracticeRow row, bool wait_for_keys) const {
    const auto on_off = [](bool on) { return std::string(on ? "on" : "off"); };
    switch (row) {
        case PracticeRow::Speed:
            return fmt::format("{}%", choice_.speed_percent);
        case PracticeRow::FromBar:
            return bars_.label(choice_.from_bar, choice_.speed());
        case PracticeRow::ToBar:
            // Shows the time the To bar begins, not where it ends. Times follow the chosen speed:
            // a bar at 0:21 reads 0:42 at 50%.
            return bars_.label(choice_.last_bar(bars_.count()), choice_.speed());
        case PracticeRow::Loop:
            return on_off(choice_.loop);
        case PracticeRow::NoFail:
            return on_off(choice_.no_fail);
        case PracticeRow::WaitForKeys:
            return on_off(wait_for_keys);
        case PracticeRow::Start:
            break;
    }
    return {};
}

}  // namespace velorin
