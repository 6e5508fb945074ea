#pragma once
// The failures of the offscreen picture layer, each with its one-line text.
#include <string>

namespace velorin::ui {

struct ShotError {
    enum class Kind {
        no_adapter,    // "no compatible GPU adapter found: {}"
        device,        // "failed to create device: {}"
        poll,          // "failed to poll device: {}"
        mapping,       // "failed to map read-back buffer: {}"
        pixel_format,  // "unsupported texture format {}; use an 8-bit Rgba8 or Bgra8 format"
        target,        // "failed to create render target: {}"
        file_write,    // the file layer's own line: "cannot write {path}: {reason}", ...
        png,           // "png encoding failed: {}"
    };
    Kind kind = Kind::device;
    std::string detail;

    std::string display() const;
    bool operator==(const ShotError&) const = default;
};

}  // namespace velorin::ui
