#include "app/window.hpp"

#include <SDL2/SDL.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/frame_log.hpp"
#include "controls/scancode.hpp"

namespace velorin {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frame_period = std::chrono::duration<double>(1.0 / 60.0);
constexpr int start_width = 1280;
constexpr int start_height = 720;

std::string sdl_error() {
    return SDL_GetError();
}

// The window, its renderer and the picture that is drawn and uploaded each
// frame: the renderer's Cairo image surface, at the game's window size, and a
// streaming texture of the same size and byte layout (Cairo's ARGB32 is SDL's
// ARGB8888), stretched over the window when the two differ for a moment.
class Window {
  public:
    ~Window() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    std::expected<void, WindowError> open() {
        window_ = SDL_CreateWindow(game_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   start_width, start_height, SDL_WINDOW_RESIZABLE);
        if (!window_) return fail("Failed to create window: {}");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return fail("Failed to create device: {}");
        return {};
    }

    std::expected<void, WindowError> draw(App& app) {
        app.render(canvas_);
        cairo_surface_t* surface = canvas_.surface();
        if (!surface) return {};
        cairo_surface_flush(surface);
        const int w = static_cast<int>(canvas_.width());
        const int h = static_cast<int>(canvas_.height());
        if (!texture_ || w != texture_width_ || h != texture_height_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture_) return fail("Failed to create surface: {}");
            texture_width_ = w;
            texture_height_ = h;
        }
        const int stride = cairo_image_surface_get_stride(surface);
        // Cairo's opaque ARGB32 words lie in memory as B, G, R, A.
        app.after_frame(ui::TextureView{
            .texels = {cairo_image_surface_get_data(surface), static_cast<std::size_t>(stride) * h},
            .row_bytes = static_cast<std::size_t>(stride),
            .format = ui::PixelFormat::bgra8_unorm,
            .width = static_cast<std::uint32_t>(w),
            .height = static_cast<std::uint32_t>(h)});
        SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface), stride);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        return {};
    }

    void set_title(const std::string& title) {
        if (title == title_) return;
        SDL_SetWindowTitle(window_, title.c_str());
        title_ = title;
    }

    void follow_fullscreen(bool wanted) {
        const bool now = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                         SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (now == wanted) return;
        SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    // The inner size now, for a game whose window changed while it was away.
    std::pair<int, int> size() const {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {w, h};
    }

  private:
    std::unexpected<WindowError> fail(const char* pattern) {
        return std::unexpected(WindowError{fmt::format(fmt::runtime(pattern), sdl_error())});
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    ui::Canvas canvas_;
    std::string title_;
};

// One event; false when the window is to close.
bool handle(App& app, const SDL_Event& event) {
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
                    event.key.repeat != 0);
            break;
        case SDL_MOUSEMOTION:
            app.pointer_moved(static_cast<float>(event.motion.x),
                              static_cast<float>(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) app.left_pressed();
            break;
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

}  // namespace

std::expected<void, WindowError> run_window_loop(App& app, const RendererFactory& make_renderer) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::unexpected(
            WindowError{fmt::format("Failed to create event loop: {}", sdl_error())});
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
    } quit;

    Window window;
    if (auto opened = window.open(); !opened) return opened;
    {
        auto renderer = make_renderer();
        if (!renderer) return std::unexpected(WindowError{renderer.error()});
        app.set_renderer(std::move(*renderer));
    }
    const auto [width, height] = window.size();
    app.resized(width, height);

    const bool logging = std::getenv("VELORIN_FRAME_LOG") != nullptr;
    FrameLog log;
    auto last_start = Clock::now();
    bool running = true;
    while (running) {
        const auto start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (!handle(app, event)) running = false;
        }
        if (!running || app.game().quit_requested()) break;
        window.follow_fullscreen(app.game().settings().fullscreen);

        app.update();
        if (app.game().quit_requested()) break;
        if (auto drawn = window.draw(app); !drawn) return drawn;
        window.set_title(app.title());
        const auto worked = Clock::now();
        if (logging) log.add(worked - start, start - last_start);
        last_start = start;

        // Sleep out what is left of the frame; a late frame is not caught up.
        const auto next = start + std::chrono::duration_cast<Clock::duration>(frame_period);
        if (worked < next) std::this_thread::sleep_until(next);
    }
    if (logging && !log.empty()) fmt::print(stderr, "{}\n", log.summary());
    return {};
}

}  // namespace velorin
