/*
 * Draws the notice banner and the recording mark in window pixels, with least sizes that keep them
 * readable when the scale is small. draw_window_overlay is the entry that draws both from a
 * WindowOverlay. notice_box settles the banner's place and text size, and draw_notice builds its
 * panel on that result.
 */
#include "ui/screens/notice_banner.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "ui/text/text_fit.hpp"

namespace velorin::ui {

namespace {

// Reference pixels.
constexpr float notice_top = 12.0f;
constexpr float notice_size = 17.0f;
constexpr float notice_pad_x = 22.0f;  // between the text and the ends of its panel
// Least gap between the panel and each side of the window.
constexpr float notice_margin = 16.0f;
constexpr float mark_size = 14.0f;
constexpr float mark_margin = 14.0f;

constexpr Color panel{0.03f, 0.03f, 0.09f, 0.88f};
constexpr Color rim{0.91f, 0.77f, 0.45f, 0.75f};
constexpr Color notice_text{1.0f, 0.93f, 0.72f, 1.0f};
constexpr Color mark_red{0.95f, 0.18f, 0.22f, 1.0f};
constexpr Color mark_text{0.97f, 0.95f, 0.90f, 0.95f};
constexpr Color mark_panel{0.02f, 0.02f, 0.07f, 0.6f};

}  // namespace

NoticeBox notice_box(Painter& painter, const Frame& frame, std::string_view text) {
    const float s = frame.scale;
    // At scale 0.5 the text would be 8.5 pixels, so 13 is used; the padding then grows from 11 to
    // 13 with it.
    const float size = std::max(notice_size * s, notice_least_size);
    const float pad = std::max(notice_pad_x * s, size);
    // Held at zero so that a very narrow window never passes a negative width to fit_text.
    const float room = std::max(frame.width - 2.0f * (notice_margin * s + pad), 0.0f);
    const FittedText fitted = fit_text(painter, size, 0.0f, text, room);
    const float w = painter.text_width(fitted.size, 0.0f, fitted.text) + 2.0f * pad;
    // Follows the fitted size, so text that had to shrink gets a lower panel too.
    const float h = fitted.size * 2.0f;
    return {(frame.width - w) / 2.0f, std::max(notice_top * s, 4.0f), w, h, fitted.size};
}

std::string recording_mark_text(std::uint64_t seconds) {
    // Minutes run on past an hour: 3725 seconds reads "REC 62:05".
    return fmt::format("REC {}:{:02}", seconds / 60, seconds % 60);
}

void draw_notice(Painter& painter, const Frame& frame, std::string_view text, float alpha) {
    // Written as a negated comparison so that a NaN alpha is turned away as well.
    if (text.empty() || !(alpha > 0.0f)) return;
    const float s = frame.scale;
    const NoticeBox box = notice_box(painter, frame, text);
    const float room = box.w - 2.0f * std::max(notice_pad_x * s, box.size);
    // The room was worked back from the box's width, so the half pixel absorbs float rounding that
    // could make the text seem too wide for its own box.
    const FittedText fitted = fit_text(painter, box.size, 0.0f, text, room + 0.5f);
    const Path shape = Path().rounded_rect(box.x, box.y, box.w, box.h, box.h / 2.0f);
    painter.fill(shape, with_alpha(panel, alpha));
    painter.stroke(shape, with_alpha(rim, alpha), std::max(1.4f * s, 1.0f));
    painter.text({frame.width / 2.0f, box.y + box.h / 2.0f}, fitted.size, Align::centre,
                 with_alpha(notice_text, alpha), fitted.text);
}

void draw_recording_mark(Painter& painter, const Frame& frame, std::uint64_t seconds) {
    const float s = frame.scale;
    const float size = std::max(mark_size * s, mark_least_size);
    const std::string text = recording_mark_text(seconds);
    const float r = size * 0.32f;
    const float x = std::max(mark_margin * s, 6.0f);
    // y is the middle of the mark: its panel reaches 0.8 of the text size above and below, which
    // leaves the margin free under it.
    const float y = frame.height - std::max(mark_margin * s, 6.0f) - size * 0.8f;
    // Half a text size at each end, two radii for the dot and one for the gap before the text. The
    // x positions below use the same sums and must change with it.
    const float w = painter.text_width(size, 0.0f, text) + 3.0f * r + size;
    painter.fill(Path().rounded_rect(x, y - size * 0.8f, w, size * 1.6f, size * 0.4f), mark_panel);
    painter.fill(Path().circle({x + size * 0.5f + r, y}, r), mark_red);
    painter.text({x + size * 0.5f + 3.0f * r, y}, size, Align::left, mark_text, text);
}

void draw_window_overlay(Painter& painter, const Frame& frame, const WindowOverlay& overlay) {
    // Tests whether a value is present, not whether it is above zero, so the mark shows from
    // second 0.
    if (overlay.recording_seconds) draw_recording_mark(painter, frame, *overlay.recording_seconds);
    draw_notice(painter, frame, overlay.notice, overlay.notice_alpha);
}

}  // namespace velorin::ui
