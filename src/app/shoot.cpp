#include "app/shoot.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "capture/record.hpp"
#include "ui/render/renderer.hpp"
#include "ui/shot/headless.hpp"
#include "ui/shot/png.hpp"

namespace velorin {
namespace {

std::expected<ui::Renderer, std::string> load_renderer(const Game& game) {
    return ui::Renderer::load(game.characters());
}

// Draws the game's staged screen into each picture of a clip, through an
// offscreen target read back as packed RGBA, and steps the game one frame's
// ticks between pictures.
class GamePictures final : public capture::PictureSource {
  public:
    GamePictures(Game& game, const ui::Renderer& renderer, const ui::Headless& headless)
        : game_(game), renderer_(renderer), headless_(headless) {}

    std::expected<void, std::string> prepare(const capture::Format& format) override {
        ticks_ = format.ticks_per_frame;
        game_.set_window_size(static_cast<float>(format.width), static_cast<float>(format.height));
        auto target = headless_.target(format.width, format.height, ui::PixelFormat::rgba8_unorm);
        if (!target) return std::unexpected(target.error().display());
        target_.emplace(std::move(*target));
        return {};
    }

    std::expected<void, std::string> draw(const capture::PictureRequest& picture) override {
        if (picture.index > 0) {
            for (std::uint32_t i = 0; i < ticks_; ++i) game_.update();
        }
        renderer_.draw(target_->surface(), game_);
        target_->present();
        auto image = headless_.read_image(*target_);
        if (!image) return std::unexpected(image.error().display());
        if (image->pixels.size() != picture.rgba.size())
            return std::unexpected(std::string("the picture is not the clip's size"));
        std::copy(image->pixels.begin(), image->pixels.end(), picture.rgba.begin());
        return {};
    }

  private:
    Game& game_;
    const ui::Renderer& renderer_;
    const ui::Headless& headless_;
    std::optional<ui::Target> target_;
    std::uint32_t ticks_ = 1;
};

}  // namespace

std::expected<void, std::string> shoot(Game& game, const std::filesystem::path& path,
                                       std::uint32_t width, std::uint32_t height) {
    auto headless = ui::Headless::blocking();
    if (!headless) return std::unexpected(headless.error().display());
    auto target = headless->target(width, height, ui::PixelFormat::rgba8_unorm);
    if (!target) return std::unexpected(target.error().display());
    auto renderer = load_renderer(game);
    if (!renderer) return std::unexpected(renderer.error());
    renderer->draw(target->surface(), game);
    target->present();
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected(error.message());
    }
    if (auto saved = ui::save_png(*headless, *target, path); !saved)
        return std::unexpected(saved.error().display());
    return {};
}

std::expected<void, std::string> record_clip(Game& game, const capture::ClipRequest& request,
                                             std::size_t song) {
    // The format is checked before anything is staged or drawn.
    auto format = capture::Format::offscreen(request.shot.width, request.shot.height)
                      .with_fps(request.fps);
    if (!format) return std::unexpected(format.error());
    stage(game, request.shot, song);
    auto headless = ui::Headless::blocking();
    if (!headless) return std::unexpected(headless.error().display());
    auto renderer = load_renderer(game);
    if (!renderer) return std::unexpected(renderer.error());
    GamePictures pictures(game, *renderer, *headless);
    auto recorded = capture::record(pictures, request);
    if (!recorded) return std::unexpected(recorded.error());
    fmt::print(stderr, "Saved {}\n", recorded->string());
    return {};
}

}  // namespace velorin
