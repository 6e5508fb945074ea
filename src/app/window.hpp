#pragma once
// The game's window on SDL2: one resizable window titled "Velorin", its
// picture drawn by Cairo straight into the window's own surface (through a
// canvas and a copy when that surface has another pixel layout), presented
// without vsync at the loop's own pace of 60 frames a second.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/app_error.hpp"

namespace velorin {

// Makes the renderer once the window exists (its font and the characters' art).
using RendererFactory = std::function<std::expected<ui::Renderer, AppError>()>;

// Runs the frame loop until the window is closed or the game quits. With the
// environment variable VELORIN_FRAME_LOG set, the frame times are summed up on
// standard error at the end.
[[nodiscard]] std::expected<void, AppError> run_window_loop(App& app,
                                                            const RendererFactory& make_renderer);

}  // namespace velorin
