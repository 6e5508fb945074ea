#pragma once
// Joins the game to the window: one game step per frame, the picture drawn by
// the renderer, the window title, the fullscreen setting, dropped files and
// the notice they leave. The window shell calls it; it owns no window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_title.hpp"
#include "capture/live/capture.hpp"
#include "controls/key.hpp"
#include "game/state/game.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"

namespace velorin {

class App {
  public:
    static constexpr std::uint32_t notice_frames = 240;  // 4 s at 60 frames a second

    explicit App(std::unique_ptr<Game> game);
    ~App();

    // Once per frame.
    void update();
    // Draws the current screen, once the renderer exists; the canvas takes
    // the game's window size.
    void render(ui::Canvas& canvas);
    // The same into a surface of the game's window size (the window's own).
    void render(cairo_surface_t* surface);
    // The title the window should show now.
    std::string title() const;
    // After each frame was drawn, before it is shown: screenshots and recordings
    // read the window's picture here.
    void after_frame(const ui::TextureView& picture);

    void set_renderer(ui::Renderer renderer) { renderer_.emplace(std::move(renderer)); }

    // Window events.
    void resized(int width, int height);
    // "Imported {title}" or "Import failed: {error}", written to standard error
    // and kept as the notice.
    void dropped(const std::filesystem::path& path);
    void focus_lost();
    // A key with its physical code, `lag` seconds before the coming step; F11
    // (not a repeat) flips fullscreen first.
    void key(Key key, bool pressed, bool repeat, float lag = 0.0f);
    void pointer_moved(float x, float y);
    void left_pressed();
    // The window's word on whether a Control key is held (on focus gain).
    void control_modifier(bool held);

    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    const std::optional<std::string>& notice() const { return notice_; }
    void set_notice(std::string text);

  private:
    std::unique_ptr<Game> game_;
    std::optional<ui::Renderer> renderer_;
    std::optional<std::string> notice_;
    std::uint32_t notice_age_ = 0;
    Point pointer_;
    // Screenshots and recordings by shortcut, for a game with a save folder;
    // declared last so that a running clip is finished before the game goes.
    std::optional<capture::Capture> capture_;
    std::vector<float> capture_sound_;
};

}  // namespace velorin
