#pragma once
// Decoding PNG pictures with libpng directly, so that a broken file gives
// one message of ours instead of the library's own lines on standard error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ui/image.hpp"

namespace velorin::ui {

// The picture, or nothing with the reason in `error` (the size limits of
// image.hpp included, for what the header claims and what decodes).
std::optional<LoadedImage> decode_png(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace velorin::ui
