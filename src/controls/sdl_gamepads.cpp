/*
 * Feeds SDL's controller events to the controls as a gamepad library. The watch copies raw events
 * into `queued_` on whichever thread delivers them, and `poll` later takes the batch and
 * translates it on the game thread. The mutex guards that queue alone; `pads_` belongs to the game
 * thread. Controllers are opened through `open_device`, either from an arrival event or from
 * `connected`, and stay open until they leave or the library is destroyed.
 */
#include "controls/sdl_gamepads.hpp"

#include <SDL2/SDL.h>
#include <fmt/core.h>

#include <cstdio>
#include <utility>

#include "controls/controls.hpp"

namespace velorin {
namespace {

// Relies on SDL numbering its axis, button, added and removed controller events consecutively, in
// that order.
bool is_controller_event(Uint32 type) {
    return type >= SDL_CONTROLLERAXISMOTION && type <= SDL_CONTROLLERDEVICEREMOVED;
}

}  // namespace

std::expected<std::unique_ptr<SdlGamepads>, GamepadError> SdlGamepads::open() {
    // On failure no object is built, so the destructor's `SDL_QuitSubSystem` pairs with a
    // successful start.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return std::unexpected(GamepadError{SDL_GetError()});
    // The constructor is private, which rules out `std::make_unique`.
    return std::unique_ptr<SdlGamepads>(new SdlGamepads());
}

SdlGamepads::SdlGamepads() {
    SDL_AddEventWatch(&SdlGamepads::watch, this);
}

SdlGamepads::~SdlGamepads() {
    // The watch goes first so that SDL no longer calls back into an object being destroyed. The
    // controllers are closed while the subsystem still runs.
    SDL_DelEventWatch(&SdlGamepads::watch, this);
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// May run on another thread, so it does no more than copy the event under the lock. SDL ignores
// the return value of an event watch.
int SdlGamepads::watch(void* self, SDL_Event* event) {
    if (is_controller_event(event->type)) {
        auto* pads = static_cast<SdlGamepads*>(self);
        const std::lock_guard lock(pads->mutex_);
        pads->queued_.push_back(*event);
    }
    return 1;
}

std::optional<GamepadId> SdlGamepads::open_device(int device_index) {
    if (!SDL_IsGameController(device_index)) return std::nullopt;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id < 0) return std::nullopt;
    // A gamepad can turn up both in `connected` and in an arrival event. Returning the known id
    // keeps one open handle per gamepad, matched by the single close on removal.
    if (pads_.contains(id)) return id;
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return std::nullopt;
    pads_.emplace(id, Pad{.controller = controller, .triggers = {}});
    return id;
}

void SdlGamepads::translate(const SDL_Event& event, std::vector<GamepadEvent>& out) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index here, an instance id everywhere else.
            if (const auto id = open_device(event.cdevice.which))
                out.push_back(GamepadConnected{*id});
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const auto it = pads_.find(event.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
            }
            // Reported even when the gamepad was not open here; the slots ignore ids they do not
            // know.
            out.push_back(GamepadDisconnected{event.cdevice.which});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto button = gamepad_button_from_sdl(event.cbutton.button)) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                    out.push_back(GamepadButtonDown{event.cbutton.which, *button});
                } else {
                    out.push_back(GamepadButtonUp{event.cbutton.which, *button});
                }
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (const auto axis = gamepad_axis_from_sdl(event.caxis.axis)) {
                const float value = axis_value_from_sdl(event.caxis.value);
                // The raw axis move goes out before any press or release made from it. A trigger
                // crossing the threshold thus yields two events, while further travel on the same
                // side yields just the move.
                out.push_back(GamepadAxisMoved{event.caxis.which, *axis, value});
                // The latch lives with the open controller, so a gamepad that is not open gets no
                // trigger presses.
                if (const auto it = pads_.find(event.caxis.which); it != pads_.end()) {
                    if (auto edge = it->second.triggers.update(event.caxis.which, *axis, value)) {
                        out.push_back(*edge);
                    }
                }
            }
            break;
        default:
            break;
    }
}

std::vector<GamepadEvent> SdlGamepads::poll() {
    std::vector<SDL_Event> events;
    {
        // Swapping keeps the lock short and releases it before `translate` calls SDL. If such a
        // call delivers an event, `watch` can take the mutex, and the event waits for the next
        // poll.
        const std::lock_guard lock(mutex_);
        events.swap(queued_);
    }
    std::vector<GamepadEvent> out;
    for (const SDL_Event& event : events) translate(event, out);
    return out;
}

std::vector<GamepadId> SdlGamepads::connected() {
    std::vector<GamepadId> ids;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Devices that are not game controllers or fail to open are skipped, so positions in the
        // result can differ from device indices.
        if (const auto id = open_device(i)) ids.push_back(*id);
    }
    return ids;
}

// Reads the controller's present state, not the queued events, so it can be ahead of what `poll`
// has returned. Triggers are compared with the threshold directly, without the latch.
bool SdlGamepads::held(GamepadId id, GamepadButton button) const {
    const auto it = pads_.find(id);
    if (it == pads_.end()) return false;
    SDL_GameController* controller = it->second.controller;
    if (const auto axis = sdl_trigger_of(button)) {
        return axis_value_from_sdl(SDL_GameControllerGetAxis(controller, *axis)) >=
               trigger_press_threshold;
    }
    const auto sdl_button = sdl_button_of(button);
    return sdl_button && SDL_GameControllerGetButton(controller, *sdl_button) != 0;
}

// Lives here rather than beside the rest of the controls so that their logic
// stays free of SDL calls.
Controls Controls::with_gamepads() {
    auto gamepads = SdlGamepads::open();
    if (!gamepads) {
        fmt::print(stderr, "Gamepad support failed to initialise: {}\n",
                   gamepads.error().display());
        // A null library is what makes the controls keyboard only, so a failed start does not stop
        // the game.
        return Controls(nullptr);
    }
    return Controls(std::move(*gamepads));
}

}  // namespace velorin
