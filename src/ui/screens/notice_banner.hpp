#pragma once
// What the window shows over every screen but never records: the notice
// banner at the top centre and the mark of a recording in progress. Drawn
// after screenshots and clips have read the picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/frame.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

struct WindowOverlay {
    std::string_view notice;  // empty for none
    float notice_alpha = 0.0f;
    std::optional<std::uint64_t> recording_seconds;  // while a recording runs
};

// Text sizes never fall below these many pixels, so that a small window
// (640 x 360) still reads them.
inline constexpr float notice_least_size = 13.0f;
inline constexpr float mark_least_size = 11.0f;

// The banner's box and its text size in window pixels.
struct NoticeBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float size = 0.0f;
};
NoticeBox notice_box(Painter& painter, const Frame& frame, std::string_view text);

// "REC 0:04": minutes and seconds recorded.
std::string recording_mark_text(std::uint64_t seconds);

void draw_notice(Painter& painter, const Frame& frame, std::string_view text, float alpha);
// A red dot and the time recorded, in the bottom-left corner.
void draw_recording_mark(Painter& painter, const Frame& frame, std::uint64_t seconds);
void draw_window_overlay(Painter& painter, const Frame& frame, const WindowOverlay& overlay);

}  // namespace velorin::ui
