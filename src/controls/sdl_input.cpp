/*
 * Translates SDL window events into a small variant of inputs and passes those on to the controls.
 * window_input does the first half and has no side effects, while feed picks the call on Controls
 * by the variant's type.
 */
#include "controls/sdl_input.hpp"

#include <type_traits>

#include "controls/controls.hpp"
#include "controls/scancode.hpp"

namespace velorin {
namespace {

// Buttons beyond these five give nothing, and window_input then drops the event.
std::optional<MouseButton> mouse_button_from_sdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_X1:
            return MouseButton::Back;
        case SDL_BUTTON_X2:
            return MouseButton::Forward;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<WindowInput> window_input(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats key-down events while a key is held, and the repeat flag is not looked
            // at, so one hold can give several pressed inputs.
            return KeyInput{key_from_scancode(event.key.keysym.scancode),
                            event.type == SDL_KEYDOWN};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const auto button = mouse_button_from_sdl(event.button.button)) {
                return MouseInput{*button, event.type == SDL_MOUSEBUTTONDOWN};
            }
            return std::nullopt;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return FocusLost{};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void feed(Controls& controls, const WindowInput& input) {
    std::visit(
        [&](const auto& in) {
            using I = std::decay_t<decltype(in)>;
            if constexpr (std::is_same_v<I, KeyInput>) {
                controls.handle_key(in.key, in.pressed);
            } else if constexpr (std::is_same_v<I, MouseInput>) {
                controls.handle_mouse(in.button, in.pressed);
            } else {
                // This branch takes whatever is left, which is FocusLost. A new alternative in
                // WindowInput would land here too and release everything.
                controls.release_all();
            }
        },
        input);
}

}  // namespace velorin
