#pragma once
// The window's title: the recording's seconds while one runs, "rendering
// video" while a clip or screenshot is still being written, else the notice.
#include <cstdint>
#include <optional>
#include <string>

namespace velorin {

inline constexpr const char* game_title = "Velorin";

struct TitleState {
    std::optional<std::uint64_t> recording_seconds;  // while a recording exists
    bool writing = false;                            // a capture worker still runs
    std::optional<std::string> notice;
};

std::string window_title(const TitleState& state);

}  // namespace velorin
