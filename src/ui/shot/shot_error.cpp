/*
 * Turns a failure's kind and detail into the one line shown for it. The kind picks a fixed
 * sentence and the detail fills in the part that varies.
 */
#include "ui/shot/shot_error.hpp"

#include <fmt/format.h>

namespace velorin::ui {

std::string ShotError::display() const {
    switch (kind) {
        case Kind::no_adapter:
            return fmt::format("no compatible GPU adapter found: {}", detail);
        case Kind::device:
            return fmt::format("failed to create device: {}", detail);
        case Kind::poll:
            return fmt::format("failed to poll device: {}", detail);
        case Kind::mapping:
            return fmt::format("failed to map read-back buffer: {}", detail);
        case Kind::pixel_format:
            return fmt::format("unsupported texture format {}; use an 8-bit Rgba8 or Bgra8 format",
                               detail);
        case Kind::target:
            return fmt::format("failed to create render target: {}", detail);
        // The detail is already a whole sentence here, so a prefix would say the failure twice.
        case Kind::file_write:
            return detail;
        case Kind::png:
            return fmt::format("png encoding failed: {}", detail);
    }
    // Reached only when kind holds a value outside its enumerators.
    return detail;
}

}  // namespace velorin::ui
