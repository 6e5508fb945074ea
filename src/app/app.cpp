#include "app/app.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velorin {

App::App(std::unique_ptr<Game> game) : game_(std::move(game)) {}

App::~App() = default;

void App::update() {
    game_->update();
    if (notice_ && ++notice_age_ >= notice_frames) notice_.reset();
}

void App::render(ui::Canvas& canvas) {
    if (renderer_) renderer_->draw(canvas, *game_);
}

void App::render(cairo_surface_t* surface) {
    if (renderer_) renderer_->draw(surface, *game_);
}

std::string App::title() const {
    return window_title({std::nullopt, false, notice_});
}

void App::set_notice(std::string text) {
    notice_ = std::move(text);
    notice_age_ = 0;
}

void App::resized(int width, int height) {
    game_->set_window_size(static_cast<float>(std::max(width, 1)),
                           static_cast<float>(std::max(height, 1)));
}

void App::dropped(const std::filesystem::path& path) {
    auto imported = game_->import_dropped(path);
    std::string text = imported ? *imported : fmt::format("Import failed: {}", imported.error());
    fmt::print(stderr, "{}\n", text);
    set_notice(std::move(text));
}

void App::focus_lost() {
    game_->release_controls();
}

void App::key(Key key, bool pressed, bool repeat) {
    if (key == Key::F11 && pressed && !repeat) game_->toggle_fullscreen();
    game_->handle_key(key, pressed);
}

void App::pointer_moved(float x, float y) {
    pointer_ = {x, y};
    game_->pointer_moved(pointer_);
}

void App::left_pressed() {
    game_->pointer_pressed(pointer_);
}

}  // namespace velorin
