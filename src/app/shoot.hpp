#pragma once
// The headless pictures of the command line: one screenshot as a PNG file,
// or a clip of the staged screen as an MP4 file.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "app/app_error.hpp"
#include "app/stage.hpp"
#include "game/state/game.hpp"

namespace velorin {

// Draws the game once at width × height and writes it to `path` (creating
// its folder).
[[nodiscard]] std::expected<void, AppError> shoot(Game& game, const std::filesystem::path& path,
                                                  std::uint32_t width, std::uint32_t height);

// Stages the game and records the clip the request asks for;
// "Saved {path}" goes to standard error on success.
[[nodiscard]] std::expected<void, AppError> record_clip(Game& game,
                                                        const capture::ClipRequest& request,
                                                        std::size_t song);

}  // namespace velorin
