#pragma once
// Joins the game to the window: one game step per frame, the picture drawn by
// the renderer, screenshots and recordings of it, the notices shown over it
// and in the window title, the fullscreen setting and dropped files. The
// window shell calls it; it owns no window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notice_queue.hpp"
#include "app/window_title.hpp"
#include "capture/live/capture.hpp"
#include "controls/key.hpp"
#include "game/midi/midi_event.hpp"
#include "game/state/game.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"

namespace velorin {

class MidiInput;

class App {
  public:
    explicit App(std::unique_ptr<Game> game);
    ~App();

    // Once per frame.
    void update();
    // Draws the current screen, once the renderer exists; the canvas takes
    // the game's window size. Screenshots and recordings read the picture
    // then, before the notice and the recording mark are laid over it.
    void render(ui::Canvas& canvas);
    // The same into a surface of the game's window size (the window's own).
    void render(cairo_surface_t* surface);
    // The title the window should show now.
    std::string title() const;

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
    // The mouse wheel: `notches` towards the player (down the list), away when negative.
    void wheel(int notches);
    // The window's word on whether a Control key is held (on focus gain).
    void control_modifier(bool held);

    // Listens to MIDI keyboards from now on: each update lists the ports
    // (every 2 s), says "MIDI keyboard: {port}" for each one that connects
    // and hands the game the events that arrived, each with its own lag.
    void use_midi(std::unique_ptr<MidiInput> midi);
    // Takes the MIDI events that arrived: their notes sound at once, their
    // keys wait for the coming step. The window calls it while it waits.
    void listen_midi();
    // Whether a MIDI keyboard is connected (the window then listens often).
    bool listening_midi() const;

    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    // The notice on show, if any.
    std::optional<ShownNotice> notice() const { return notices_.shown(); }
    // Queues a notice for the banner and the title.
    void set_notice(std::string text);
    // What is laid over the picture now.
    ui::WindowOverlay overlay() const;

  private:
    // The scene, then the capture's look at it, then the overlay.
    void draw(cairo_surface_t* surface, const Scene& scene);

    std::unique_ptr<Game> game_;
    std::optional<ui::Renderer> renderer_;
    NoticeQueue notices_;
    Point pointer_;
    // Screenshots and recordings by shortcut, for a game with a save folder;
    // declared last so that a running clip is finished before the game goes.
    std::optional<capture::Capture> capture_;
    std::vector<float> capture_sound_;
    std::unique_ptr<MidiInput> midi_;
    std::vector<MidiEvent> midi_waiting_;  // sounded, not yet judged
};

}  // namespace velorin
