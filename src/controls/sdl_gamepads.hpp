#pragma once
// SDL's game controllers as the controls' gamepad library. The window's event
// loop pumps SDL's queue; an event watch copies every controller event it
// pumps into a queue of our own, so no event is lost to the window's loop.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/gamepad.hpp"
#include "controls/sdl_gamepad_events.hpp"

namespace velorin {

// Why SDL's game controller support could not start: SDL's own words.
struct GamepadError {
    std::string message;

    std::string display() const { return message; }
};

class SdlGamepads final : public GamepadLibrary {
  public:
    // Starts SDL's game controller support; the error is one line.
    [[nodiscard]] static std::expected<std::unique_ptr<SdlGamepads>, GamepadError> open();
    ~SdlGamepads() override;
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Opens controllers that arrived, closes those that left, and turns
    // buttons and trigger travel into the controls' events.
    std::vector<GamepadEvent> poll() override;
    // Every connected game controller (opening it), in SDL's device order.
    std::vector<GamepadId> connected() override;
    bool held(GamepadId id, GamepadButton button) const override;

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        TriggerLatch triggers;
    };

    SdlGamepads();
    static int watch(void* self, SDL_Event* event);
    // Opens the controller at `device_index` unless it is open; its id, if any.
    std::optional<GamepadId> open_device(int device_index);
    void translate(const SDL_Event& event, std::vector<GamepadEvent>& out);

    // Written by whichever thread pumps SDL's events, taken by the game thread.
    std::mutex mutex_;
    std::vector<SDL_Event> queued_;

    std::map<GamepadId, Pad> pads_;
};

}  // namespace velorin
