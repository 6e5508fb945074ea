#include "app/shoot.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <system_error>

#include "capture/record.hpp"
#include "game/view/make_views.hpp"
#include "io/propagate.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/shot/headless.hpp"
#include "ui/shot/png.hpp"

namespace velorin {
namespace {

[[nodiscard]] std::expected<ui::Renderer, AppError> load_renderer(const Game& game) {
    VELORIN_TRY(renderer, ui::Renderer::load(game.menu().characters()));
    return std::move(*renderer);
}

// Copies a drawn opaque picture (Cairo's premultiplied ARGB32, B, G, R, A in
// memory here) into packed RGBA rows. An opaque pixel's colour needs no
// un-premultiplying, so this is one pass that swaps red and blue.
void copy_picture(cairo_surface_t* surface, std::span<std::uint8_t> rgba, std::uint32_t width,
                  std::uint32_t height) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = src[x];
            dst[4 * x] = static_cast<std::uint8_t>(p >> 16);
            dst[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            dst[4 * x + 2] = static_cast<std::uint8_t>(p);
            dst[4 * x + 3] = 255;
        }
    }
}

// Draws the game's staged screen into each picture of a clip and steps the
// game one frame's ticks between pictures. The offscreen target is the
// canvas's own image surface, read directly: its memory is the read-back.
class GamePictures final : public capture::PictureSource {
  public:
    GamePictures(Game& game, const ui::Renderer& renderer) : game_(game), renderer_(renderer) {}

    [[nodiscard]] std::expected<void, capture::CaptureError> prepare(
        const capture::Format& format) override {
        ticks_ = format.ticks_per_frame;
        game_.set_window_size(static_cast<float>(format.width), static_cast<float>(format.height));
        return {};
    }

    [[nodiscard]] std::expected<void, capture::CaptureError> draw(
        const capture::PictureRequest& picture) override {
        if (picture.index > 0) {
            for (std::uint32_t i = 0; i < ticks_; ++i) game_.update();
        }
        renderer_.draw(canvas_, scene_of(game_));
        if (canvas_.width() != picture.width || canvas_.height() != picture.height ||
            picture.rgba.size() < std::size_t{picture.width} * picture.height * 4)
            return std::unexpected(capture::CaptureError{"the picture is not the clip's size"});
        copy_picture(canvas_.surface(), picture.rgba, picture.width, picture.height);
        return {};
    }

  private:
    Game& game_;
    const ui::Renderer& renderer_;
    ui::Canvas canvas_;
    std::uint32_t ticks_ = 1;
};

}  // namespace

[[nodiscard]] std::expected<void, AppError> shoot(Game& game, const std::filesystem::path& path,
                                                  std::uint32_t width, std::uint32_t height) {
    VELORIN_TRY(headless, ui::Headless::blocking());
    VELORIN_TRY(target, headless->target(width, height, ui::PixelFormat::rgba8_unorm));
    VELORIN_TRY(renderer, load_renderer(game));
    renderer->draw(target->surface(), scene_of(game));
    target->present();
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return std::unexpected(AppError{
                fmt::format("Create {}: {}", path.parent_path().string(), error.message())});
        }
    }
    if (auto saved = ui::save_png(*headless, *target, path); !saved)
        return std::unexpected(saved.error());
    return {};
}

[[nodiscard]] std::expected<void, AppError> record_clip(Game& game,
                                                        const capture::ClipRequest& request,
                                                        std::size_t song) {
    // The format is checked before anything is staged or drawn.
    auto format =
        capture::Format::offscreen(request.shot.width, request.shot.height).with_fps(request.fps);
    if (!format) return std::unexpected(format.error());
    stage(game, request.shot, song);
    VELORIN_TRY(renderer, load_renderer(game));
    GamePictures pictures(game, *renderer);
    VELORIN_TRY(recorded, capture::record(pictures, request));
    fmt::print(stderr, "Saved {}\n", recorded->string());
    return {};
}

}  // namespace velorin
