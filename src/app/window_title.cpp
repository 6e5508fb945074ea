#include "app/window_title.hpp"

#include <fmt/format.h>

#include "io/escape.hpp"

namespace velorin {

std::string window_title(const TitleState& state) {
    if (state.recording_seconds)
        return fmt::format("{} - REC {}s", game_title, *state.recording_seconds);
    if (state.writing) return fmt::format("{} - rendering video", game_title);
    // A notice may name a file: its control characters are shown as escapes.
    if (state.notice) return fmt::format("{} - {}", game_title, io::escape_controls(*state.notice));
    return game_title;
}

}  // namespace velorin
