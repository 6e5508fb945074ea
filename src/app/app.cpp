#include "app/app.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "game/audio/audio.hpp"
#include "game/view/make_views.hpp"

namespace velorin {

App::App(std::unique_ptr<Game> game) : game_(std::move(game)) {
    if (game_->save_dir())
        capture_.emplace(capture::CaptureSettings{.folder = game_->save_dir()->path()});
}

App::~App() = default;

void App::update() {
    game_->update();
    if (capture_) {
        capture_->update();
        if (Audio* audio = game_->audio()) {
            capture_sound_.clear();
            audio->feed_capture(capture_->recording(), capture_sound_);
            capture_->audio(capture_sound_);
        }
        for (const capture::Report& report : capture_->take_reports()) set_notice(report.text());
    }
    if (notice_ && ++notice_age_ >= notice_frames) notice_.reset();
}

void App::render(ui::Canvas& canvas) {
    if (renderer_) renderer_->draw(canvas, scene_of(*game_));
}

void App::render(cairo_surface_t* surface) {
    if (renderer_) renderer_->draw(surface, scene_of(*game_));
}

std::string App::title() const {
    if (!capture_) return window_title({std::nullopt, false, notice_});
    return window_title(
        {capture_->recording() ? std::optional(capture_->recorded_seconds()) : std::nullopt,
         capture_->rendering(), notice_});
}

void App::after_frame(const ui::TextureView& picture) {
    if (capture_) capture_->after_frame(picture);
}

void App::control_modifier(bool held) {
    if (capture_) capture_->sync_modifier(held);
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
    if (capture_) capture_->clear_modifiers();
    game_->release_controls();
}

void App::key(Key key, bool pressed, bool repeat, float lag) {
    if (capture_) {
        const auto code = key == Key::Unknown ? std::nullopt : std::optional(key);
        const auto taken = capture_->process_event({code, pressed, repeat});
        // Presses under Control belong to the capture's shortcuts; releases
        // always reach the game, or a key held before Control stays down.
        if (taken != capture::KeyOutcome::NotTaken || (pressed && capture_->control_held().any))
            return;
    }
    if (key == Key::F11 && pressed && !repeat) game_->toggle_fullscreen();
    game_->handle_key(key, pressed, lag);
}

void App::pointer_moved(float x, float y) {
    pointer_ = {x, y};
    if (capture_ && capture_->control_held().any) return;
    game_->pointer_moved(pointer_);
}

void App::left_pressed() {
    if (capture_ && capture_->control_held().any) return;
    game_->pointer_pressed(pointer_);
}

}  // namespace velorin
