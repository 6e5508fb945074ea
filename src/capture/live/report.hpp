#pragma once
// The short messages live capture leaves for the application's notice.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace velorin::capture {

struct ScreenshotSaved {
    std::filesystem::path path;
};
struct ScreenshotFailed {
    std::string message;
};
struct RecordingStarted {};
struct RecordingFailed {
    std::string message;
};
struct RenderingVideo {};
struct VideoSaved {
    std::filesystem::path path;
    std::uint64_t frames_dropped = 0;
};
struct VideoFailed {
    std::string message;
};

struct Report {
    std::variant<ScreenshotSaved, ScreenshotFailed, RecordingStarted, RecordingFailed,
                 RenderingVideo, VideoSaved, VideoFailed>
        what;

    // The notice's text: "Saved to {path}", "Recording started (Ctrl+R stops it)", …
    std::string text() const;

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(what);
    }
    template <typename T>
    const T& as() const {
        return std::get<T>(what);
    }
};

}  // namespace velorin::capture
