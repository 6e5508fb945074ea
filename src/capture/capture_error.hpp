#pragma once
// The failure of the capture layer (clip encoding, the MP4 writer, screenshots
// and live recordings): the finished one-line text, prefixed with what was
// being done ("Write MP4 sample: ...", "Create {path}: ...").
#include <string>

namespace velorin::capture {

struct CaptureError {
    std::string message;

    std::string display() const { return message; }
    bool operator==(const CaptureError&) const = default;
};

}  // namespace velorin::capture
