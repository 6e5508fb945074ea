/*
 * Passes window events, MIDI input and frames between the window, the game and the optional
 * capture. Each update judges the waiting MIDI events, steps the game, feeds the capture its sound
 * and gathers notices into one queue, which the overlay and the title both read. Both ways of
 * rendering end in one draw, where the capture sees the picture before the overlay covers it. Keys
 * pass through the capture first, and while Control is held the pointer, wheel and key presses are
 * kept from the game.
 */
#include "app/app.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>

#include "game/audio/audio.hpp"
#include "game/midi/midi_input.hpp"
#include "game/play/clock.hpp"
#include "game/view/make_views.hpp"

namespace velorin {

namespace {

// The pixels of an image surface the renderer drew into: 32-bit words that
// lie in memory as B, G, R, A (opaque for the window's RGB24).
ui::TextureView texture_of(cairo_surface_t* surface) {
    // Cairo may still hold drawing back; the flush finishes it before the pixels are read
    // directly. The view returned only borrows them, so it must not outlive the surface or its
    // next drawing.
    cairo_surface_flush(surface);
    const auto width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
    const auto height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    // Cairo gives null for a surface without image data, and the view is then empty. Rows are
    // stride bytes apart, which may be more than four times the width.
    return ui::TextureView{.texels = {pixels, pixels ? stride * height : 0},
                           .row_bytes = stride,
                           .format = ui::PixelFormat::bgra8_unorm,
                           .width = width,
                           .height = height};
}

// Seconds from a MIDI event's arrival to `now`: the lag with which the coming
// step judges it. A stall of the loop longer than a quarter second is not
// judged further back than that.
float midi_lag(MidiClock::time_point at, MidiClock::time_point now) {
    // An event 0.1 s old gives 0.1 and one 0.4 s old gives 0.25. One that arrived after `now` was
    // read would come out negative and gives 0.
    constexpr float longest = 0.25f;
    const float ago = std::chrono::duration<float>(now - at).count();
    return std::clamp(ago, 0.0f, longest);
}

}  // namespace

App::App(std::unique_ptr<Game> game) : game_(std::move(game)) {
    // The parameter has been moved from by now, so only game_ may be used here.
    if (game_->save_dir())
        capture_.emplace(capture::CaptureSettings{.folder = game_->save_dir()->path()});
}

// Defined here because the header only declares MidiInput, and unique_ptr needs the whole type to
// delete it.
App::~App() = default;

void App::use_midi(std::unique_ptr<MidiInput> midi) {
    midi_ = std::move(midi);
}

bool App::listening_midi() const {
    return midi_ && midi_->connected();
}

void App::listen_midi() {
    if (!midi_) return;
    // Events from earlier calls may still be waiting and have already sounded. With three waiting
    // and two arriving, only indices 3 and 4 are sounded.
    const std::size_t from = midi_waiting_.size();
    midi_->take(midi_waiting_);
    for (std::size_t i = from; i < midi_waiting_.size(); ++i) game_->sound_midi(midi_waiting_[i]);
}

void App::update() {
    if (midi_) {
        // One reading of the clock serves the port check and every event's lag, so events judged
        // in the same step keep their spacing.
        const auto now = MidiClock::now();
        for (const std::string& port : midi_->update(now))
            set_notice(fmt::format("MIDI keyboard: {}", port));
        game_->set_midi_keyboard(midi_->connected());
        listen_midi();
        for (const MidiEvent& event : midi_waiting_)
            game_->handle_midi(event, midi_lag(event.at, now));
        // Emptied once judged, or the next step would judge the same events again.
        midi_waiting_.clear();
    }
    game_->update();
    for (std::string& text : game_->take_notices()) set_notice(std::move(text));
    if (capture_) {
        capture_->update();
        if (Audio* audio = game_->audio()) {
            // The buffer is a member so that its memory is reused from step to step; clearing it
            // drops the last step's samples.
            capture_sound_.clear();
            audio->feed_capture(capture_->recording(), capture_sound_);
            capture_->audio(capture_sound_);
        }
        for (const capture::Report& report : capture_->take_reports()) set_notice(report.text());
    }
    // Notices age by the fixed step, not by the clock, so a stalled loop does not use up their
    // time.
    notices_.advance(static_cast<float>(step_seconds));
}

void App::render(ui::Canvas& canvas) {
    if (!renderer_) return;
    // One scene gives both the size and the picture, so the canvas fits what is drawn.
    const Scene scene = scene_of(*game_);
    const ui::PictureSize size = ui::picture_size(scene);
    canvas.resize(size.width, size.height);
    draw(canvas.surface(), scene);
}

void App::render(cairo_surface_t* surface) {
    if (renderer_) draw(surface, scene_of(*game_));
}

void App::draw(cairo_surface_t* surface, const Scene& scene) {
    renderer_->draw(surface, scene);
    // Screenshots and clips take the game's picture alone.
    if (capture_) capture_->after_frame(texture_of(surface));
    renderer_->draw_overlay(surface, overlay());
}

ui::WindowOverlay App::overlay() const {
    ui::WindowOverlay overlay;
    if (const auto shown = notices_.shown()) {
        overlay.notice = shown->text;
        overlay.notice_alpha = shown->alpha;
    }
    if (capture_ && capture_->recording()) overlay.recording_seconds = capture_->recorded_seconds();
    return overlay;
}

std::string App::title() const {
    const auto shown = notices_.shown();
    const auto notice = shown ? std::optional(std::string(shown->text)) : std::nullopt;
    if (!capture_) return window_title({std::nullopt, false, notice});
    return window_title(
        {capture_->recording() ? std::optional(capture_->recorded_seconds()) : std::nullopt,
         capture_->rendering(), notice});
}

void App::control_modifier(bool held) {
    if (capture_) capture_->sync_modifier(held);
}

void App::set_notice(std::string text) {
    notices_.push(std::move(text));
}

void App::resized(int width, int height) {
    // A width or height of 0 becomes 1, so the game is not given an empty window.
    game_->set_window_size(static_cast<float>(std::max(width, 1)),
                           static_cast<float>(std::max(height, 1)));
}

void App::dropped(const std::filesystem::path& path) {
    game_->drop_file(path);
}

void App::focus_lost() {
    // A key let go while another window has the focus may send no release here, so held modifiers
    // and controls are dropped now.
    if (capture_) capture_->clear_modifiers();
    game_->release_controls();
}

void App::key(Key key, bool pressed, bool repeat, float lag) {
    if (capture_) {
        const auto code = key == Key::Unknown ? std::nullopt : std::optional(key);
        // The capture is told of releases and repeats too, before anything is filtered. An unknown
        // key goes in without a code.
        const auto taken = capture_->process_event({code, pressed, repeat});
        // Presses under Control belong to the capture's shortcuts; releases
        // always reach the game, or a key held before Control stays down.
        if (taken != capture::KeyOutcome::NotTaken || (pressed && capture_->control_held().any))
            return;
    }
    // This comes after the capture's check, so F11 under Control does not flip the screen. F11 is
    // still handed to the game as a key.
    if (key == Key::F11 && pressed && !repeat) game_->toggle_fullscreen();
    game_->handle_key(key, pressed, lag);
}

void App::pointer_moved(float x, float y) {
    // Stored even while Control is held, because a click carries no position and uses this one.
    pointer_ = {x, y};
    if (capture_ && capture_->control_held().any) return;
    game_->pointer_moved(pointer_);
}

void App::wheel(int notches) {
    if (capture_ && capture_->control_held().any) return;
    game_->pointer_scrolled(notches);
}

void App::left_pressed() {
    if (capture_ && capture_->control_held().any) return;
    game_->pointer_pressed(pointer_);
}

}  // namespace velorin
