/*
 * Turns a report into the one line of text shown for it, by visiting the variant with one overload
 * per kind of report.
 */
#include "capture/live/report.hpp"

#include <fmt/format.h>

#include "capture/live/keys.hpp"

namespace velorin::capture {
namespace {

// `std::visit` needs a call for each alternative, so a new kind of report does not compile until
// it has an overload here.
struct Text {
    std::string operator()(const ScreenshotSaved& r) const {
        return fmt::format("Saved to {}", r.path.string());
    }
    std::string operator()(const ScreenshotFailed& r) const {
        return fmt::format("Screenshot failed: {}", r.message);
    }
    std::string operator()(const RecordingStarted&) const {
        // The label is asked for at the time of the message, so the notice names the shortcut that
        // `record_shortcut_label` gives.
        return fmt::format("Recording started ({} stops it)", record_shortcut_label());
    }
    std::string operator()(const RecordingFailed& r) const {
        return fmt::format("Recording failed: {}", r.message);
    }
    std::string operator()(const RenderingVideo&) const { return "Rendering video\u2026"; }
    std::string operator()(const VideoSaved& r) const {
        if (r.frames_dropped == 0) return fmt::format("Saved to {}", r.path.string());
        return fmt::format("Saved to {} ({} frames dropped)", r.path.string(), r.frames_dropped);
    }
    std::string operator()(const VideoFailed& r) const {
        return fmt::format("Video failed: {}", r.message);
    }
};

}  // namespace

std::string Report::text() const {
    return std::visit(Text{}, what);
}

}  // namespace velorin::capture
