#pragma once
// Writing pictures as PNG files (8-bit RGBA, not interlaced).
#include <expected>
#include <filesystem>

#include "ui/shot/headless.hpp"

namespace velorin::ui {

// Encodes the image, then writes it to the path atomically (the file layer's
// write: "{path}.tmp" renamed over a file or link, a folder, FIFO, device or
// socket refused unopened). Fails with the file layer's line ("cannot write
// {path}: a FIFO, not a regular file", ...) or "png encoding failed:
// {reason}"; a failure leaves no file behind.
[[nodiscard]] std::expected<void, ShotError> write_png(const RgbaImage& image,
                                                       const std::filesystem::path& path);

// Reads the target back, then writes it: a failed read-back leaves no file.
[[nodiscard]] std::expected<void, ShotError> save_png(const Headless& headless,
                                                      const Target& target,
                                                      const std::filesystem::path& path);

}  // namespace velorin::ui
