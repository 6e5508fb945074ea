#pragma once
// Writing pictures as PNG files (8-bit RGBA, not interlaced).
#include <expected>
#include <filesystem>

#include "ui/shot/headless.hpp"

namespace velorin::ui {

// Writes the image to the path, replacing a file that is there. Fails with
// "failed to write {path}: {system error}" when the file cannot be created,
// or "png encoding failed: {reason}" (a truncated file may be left).
[[nodiscard]] std::expected<void, ShotError> write_png(const RgbaImage& image,
                                                       const std::filesystem::path& path);

// Reads the target back, then writes it: a failed read-back leaves no file.
[[nodiscard]] std::expected<void, ShotError> save_png(const Headless& headless,
                                                      const Target& target,
                                                      const std::filesystem::path& path);

}  // namespace velorin::ui
