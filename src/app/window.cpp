#include "app/window.hpp"

#include <SDL2/SDL.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/frame_log.hpp"
#include "app/window_manager.hpp"
#include "controls/scancode.hpp"
#include "io/propagate.hpp"

namespace velorin {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frame_period = std::chrono::duration<double>(1.0 / 60.0);
constexpr int start_width = 1280;
constexpr int start_height = 720;

std::string sdl_error() {
    return SDL_GetError();
}

// The window and the picture drawn into it each frame. Cairo draws straight
// into the window's own surface when its pixels have Cairo's layout (32-bit
// XRGB or ARGB, which are B, G, R, A in memory here), so presenting is one
// SDL_UpdateWindowSurface; any other layout is drawn into a canvas first and
// converted by a blit.
class Window {
  public:
    ~Window() {
        if (window_) SDL_DestroyWindow(window_);
    }

    [[nodiscard]] std::expected<void, AppError> open() {
        // The picture is drawn on the CPU: the window system's own shared
        // memory presents it, where a GL texture would cost an upload (and a
        // software GL renderer far more).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_ = SDL_CreateWindow(game_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   start_width, start_height, SDL_WINDOW_RESIZABLE);
        if (!window_) return fail("Failed to create window: {}");
        if (!SDL_GetWindowSurface(window_)) return fail("Failed to create surface: {}");
        managed_ = window_manager_runs(window_);
        return {};
    }

    [[nodiscard]] std::expected<void, AppError> draw(App& app) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return fail("Failed to create surface: {}");
        // The game lays its picture out for the surface it is drawn into.
        if (target->w != static_cast<int>(app.game().menu().width()) ||
            target->h != static_cast<int>(app.game().menu().height()))
            app.resized(target->w, target->h);
        const auto start = Clock::now();
        if (cairo_layout(target->format->format)) {
            if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
            cairo_surface_t* surface = cairo_image_surface_create_for_data(
                static_cast<unsigned char*>(target->pixels), CAIRO_FORMAT_RGB24, target->w,
                target->h, target->pitch);
            app.render(surface);
            cairo_surface_destroy(surface);
            if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        } else {
            app.render(canvas_);
            SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(
                cairo_image_surface_get_data(canvas_.surface()), static_cast<int>(canvas_.width()),
                static_cast<int>(canvas_.height()), 32,
                cairo_image_surface_get_stride(canvas_.surface()), SDL_PIXELFORMAT_ARGB8888);
            if (!drawn) return fail("Failed to create surface: {}");
            SDL_BlitSurface(drawn, nullptr, target, nullptr);
            SDL_FreeSurface(drawn);
        }
        drawing_ = Clock::now() - start;
        if (SDL_UpdateWindowSurface(window_) != 0) return fail("Failed to present: {}");
        return {};
    }

    void set_title(const std::string& title) {
        if (title == title_) return;
        SDL_SetWindowTitle(window_, title.c_str());
        title_ = title;
    }

    void follow_fullscreen(bool wanted) {
        if (wanted == fullscreen_) return;
        fullscreen_ = wanted;
        if (managed_) {
            SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            return;
        }
        // No window manager answers a fullscreen request, and SDL waits a
        // tenth of a second for one on every switch (a 100 ms frame in the
        // middle of a run): the window covers its display by hand instead,
        // which the window system does at once.
        if (wanted) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0)
                return;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }

    // The inner size now, for a game whose window changed while it was away.
    std::pair<int, int> size() const {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {w, h};
    }

    // How long the last picture took to draw, before it was presented.
    Clock::duration drawing() const { return drawing_; }

  private:
    std::unexpected<AppError> fail(const char* pattern) {
        return std::unexpected(AppError{fmt::format(fmt::runtime(pattern), sdl_error())});
    }

    static bool cairo_layout(std::uint32_t format) {
        return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    }

    SDL_Window* window_ = nullptr;
    bool managed_ = true;      // a window manager answers fullscreen requests
    bool fullscreen_ = false;  // what was last asked of the window
    SDL_Rect windowed_{};      // where the window was before covering the display by hand
    ui::Canvas canvas_;
    std::string title_;
    Clock::duration drawing_{};
};

// Seconds from the event to `now` (both SDL ticks): the lag with which the
// coming step judges a key. A time that does not fit a frame or two is taken
// as no lag.
float event_lag(const SDL_Event& event, Uint32 now) {
    constexpr Uint32 longest_ms = 250;
    const Uint32 ago = now - event.common.timestamp;  // wraps with the ticks
    return ago <= longest_ms ? static_cast<float>(ago) / 1000.0f : 0.0f;
}

// One event, `now` being the ticks at the start of the frame whose step takes
// it; false when the window is to close.
bool handle(App& app, const SDL_Event& event, Uint32 now) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    app.resized(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    app.focus_lost();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    app.control_modifier((SDL_GetModState() & KMOD_CTRL) != 0);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            app.key(key_from_scancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                    event.key.repeat != 0, event_lag(event, now));
            break;
        case SDL_MOUSEMOTION:
            app.pointer_moved(static_cast<float>(event.motion.x),
                              static_cast<float>(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) app.left_pressed();
            break;
        case SDL_MOUSEWHEEL: {
            // SDL counts a turn away from the player as positive: up the list.
            const int away =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (away != 0) app.wheel(-away);
            break;
        }
        case SDL_DROPFILE:
            if (event.drop.file) {
                app.dropped(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;
        default:
            break;
    }
    return true;
}

// Without a display SDL falls back to drivers that show nothing; a game
// nobody can see is a failure, unless SDL_VIDEODRIVER asked for one.
bool invisible_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::getenv("SDL_VIDEODRIVER")) return false;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Waits until `until`, taking the events that arrive meanwhile into `into`.
// With a MIDI keyboard connected it looks for its notes every millisecond,
// so that they sound without waiting for the next frame.
void sleep_taking_events(Clock::time_point until, std::vector<SDL_Event>& into, App& app) {
    for (;;) {
        app.listen_midi();
        const auto left = until - Clock::now();
        const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (whole_ms < 1) {
            std::this_thread::sleep_until(until);
            return;
        }
        const int wait_ms = app.listening_midi() ? 1 : static_cast<int>(whole_ms);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms)) into.push_back(event);
    }
}

}  // namespace

[[nodiscard]] std::expected<void, AppError> run_window_loop(App& app,
                                                            const RendererFactory& make_renderer) {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        return std::unexpected(AppError{"Failed to create event loop: no display"});
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::unexpected(
            AppError{fmt::format("Failed to create event loop: {}", sdl_error())});
    if (invisible_driver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::unexpected(AppError{"Failed to create event loop: no display"});
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
    } quit;

    Window window;
    if (auto opened = window.open(); !opened) return opened;
    {
        VELORIN_TRY(renderer, make_renderer());
        app.set_renderer(std::move(*renderer));
    }
    const auto [width, height] = window.size();
    app.resized(width, height);

    const bool logging = std::getenv("VELORIN_FRAME_LOG") != nullptr;
    FrameLog log;
    auto last_start = Clock::now();
    bool running = true;
    // Events taken while the previous frame slept, each stamped when it came.
    std::vector<SDL_Event> arrived;
    while (running) {
        const auto start = Clock::now();
        const Uint32 now = SDL_GetTicks();
        SDL_Event event;
        for (const SDL_Event& early : arrived) {
            if (!handle(app, early, now)) running = false;
        }
        arrived.clear();
        while (SDL_PollEvent(&event)) {
            if (!handle(app, event, now)) running = false;
        }
        if (!running || app.game().menu().quit_requested()) break;
        window.follow_fullscreen(app.game().menu().settings().fullscreen);

        app.update();
        if (app.game().menu().quit_requested()) break;
        if (auto drawn = window.draw(app); !drawn) return drawn;
        window.set_title(app.title());
        const auto worked = Clock::now();
        if (logging)
            log.add(worked - start, window.drawing(), start - last_start,
                    app.game().menu().screen() == Screen::Play);
        last_start = start;

        // Sleep out what is left of the frame; a late frame is not caught up.
        // The sleep wakes for every event, so that SDL stamps a key with the
        // moment it came rather than with the next frame's start.
        const auto next = start + std::chrono::duration_cast<Clock::duration>(frame_period);
        sleep_taking_events(next, arrived, app);
    }
    for (SDL_Event& left : arrived) {
        if (left.type == SDL_DROPFILE) SDL_free(left.drop.file);
    }
    if (logging && !log.empty()) fmt::print(stderr, "{}\n", log.summary());
    return {};
}

}  // namespace velorin
