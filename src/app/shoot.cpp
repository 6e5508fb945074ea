#include "app/shoot.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "capture/record.hpp"
#include "game/audio/audio.hpp"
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

// A watched replay, picture by picture: each picture shows the game as it
// stands; the sound that follows it is mixed tick by tick while the game
// steps on to the next picture, so sound and picture keep together.
class ReplayPictures final : public capture::PictureSource {
  public:
    ReplayPictures(Game& game, const ui::Renderer& renderer) : game_(game), renderer_(renderer) {}

    [[nodiscard]] std::expected<void, capture::CaptureError> prepare(
        const capture::Format& format) override {
        ticks_ = format.ticks_per_frame;
        tick_samples_ = std::size_t{format.audio_frames_per_tick()} * 2;
        game_.set_window_size(static_cast<float>(format.width), static_cast<float>(format.height));
        return {};
    }

    [[nodiscard]] std::expected<void, capture::CaptureError> draw(
        const capture::PictureRequest& picture) override {
        renderer_.draw(canvas_, scene_of(game_));
        if (canvas_.width() != picture.width || canvas_.height() != picture.height ||
            picture.rgba.size() < std::size_t{picture.width} * picture.height * 4)
            return std::unexpected(capture::CaptureError{"the picture is not the clip's size"});
        copy_picture(canvas_.surface(), picture.rgba, picture.width, picture.height);
        return {};
    }

    void sound(std::span<float> out) override {
        std::fill(out.begin(), out.end(), 0.0f);
        for (std::uint32_t i = 0; i < ticks_; ++i) {
            const std::size_t at = i * tick_samples_;
            if (at + tick_samples_ > out.size()) break;
            if (Audio* audio = game_.audio())
                audio->system().render(out.subspan(at, tick_samples_));
            if (game_.menu().screen() == Screen::Play) game_.update();
        }
    }

    bool finished() const override { return game_.menu().screen() != Screen::Play; }

  private:
    Game& game_;
    const ui::Renderer& renderer_;
    ui::Canvas canvas_;
    std::uint32_t ticks_ = 1;
    std::size_t tick_samples_ = 0;
};

// A replay clip ends at the run's results, and in any case after a day.
constexpr float replay_clip_most_seconds = 24 * 3600;

// The clip's name: the song's file name without its extension, then the
// date the run was played.
std::string replay_clip_name(const Replay& replay) {
    std::string song = std::filesystem::path(replay.song).stem().string();
    for (char& c : song) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (song.empty()) song = "replay";
    return replay.date.empty() ? song : fmt::format("{} {}", song, replay.date);
}

}  // namespace

[[nodiscard]] std::expected<void, AppError> record_replay(Game& game, capture::ClipRequest request,
                                                          const Replay& replay) {
    auto format =
        capture::Format::offscreen(request.shot.width, request.shot.height).with_fps(request.fps);
    if (!format) return std::unexpected(format.error());
    VELORIN_TRY(watched, game.watch_replay(replay));
    // The song's sound renders first; the clip starts with the run.
    while (game.menu().screen() == Screen::Loading) {
        game.update();
        if (game.menu().screen() == Screen::Loading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (game.menu().screen() != Screen::Play) {
        auto notices = game.take_notices();
        return std::unexpected(
            AppError(notices.empty() ? std::string("the replay did not start") : notices.back()));
    }
    VELORIN_TRY(renderer, load_renderer(game));
    ReplayPictures pictures(game, *renderer);
    request.name = replay_clip_name(replay);
    // As long as the run: the clip stops at its results.
    request.seconds = replay_clip_most_seconds;
    VELORIN_TRY(recorded, capture::record(pictures, request));
    fmt::print(stderr, "Saved {}\n", recorded->string());
    return {};
}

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
