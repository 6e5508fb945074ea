#pragma once
// Recording a clip offscreen: picture after picture is drawn by a
// `PictureSource`, handed to a `Recorder` with one block of silence each, and
// the finished MP4 is written into the requested folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "capture/capture_error.hpp"
#include "capture/format.hpp"

namespace velorin::capture {

// What a headless picture shows. The output path is empty when the request
// is part of a clip request.
struct ShotRequest {
    std::filesystem::path output;
    std::string screen = "play";  // also names the clip file
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    float start_seconds = 14.0f;
};

struct ClipRequest {
    std::filesystem::path folder;
    ShotRequest shot;
    std::uint32_t fps = 30;
    float seconds = 5.0f;

    // The folder joined with "{screen}.mp4".
    std::filesystem::path path() const;
};

// One picture to draw.
struct PictureRequest {
    std::uint64_t index = 0;  // 0, 1, 2, ... in order
    std::uint64_t tick = 0;   // index × ticks per frame of the format
    std::uint32_t width = 0;  // the format's (even) size
    std::uint32_t height = 0;
    // width × height × 4 bytes to fill: R, G, B, A, rows top to bottom and
    // tightly packed (stride width × 4). Alpha is ignored.
    std::span<std::uint8_t> rgba;
};

// Draws the pictures of a clip. `record` asks for picture 0 first and then
// each next picture in turn; a source that shows a game advances it by
// `format.ticks_per_frame` ticks between two pictures (or, equally, before
// drawing every picture after the first).
class PictureSource {
  public:
    virtual ~PictureSource() = default;
    // Called once, before the first picture, with the clip's final format.
    [[nodiscard]] virtual std::expected<void, CaptureError> prepare(const Format& format) {
        (void)format;
        return {};
    }
    [[nodiscard]] virtual std::expected<void, CaptureError> draw(const PictureRequest& picture) = 0;
};

// Records the clip the request describes from `source` into request.path(),
// replacing a file there. The clip's sound is silence. Returns the path of
// the written file; on failure no file lies under that path.
[[nodiscard]] std::expected<std::filesystem::path, CaptureError> record(PictureSource& source,
                                                                        const ClipRequest& request);

// Picture count of a clip: fps × seconds rounded to the nearest whole, at least 1.
std::uint64_t clip_frame_count(std::uint32_t fps, float seconds);

}  // namespace velorin::capture
