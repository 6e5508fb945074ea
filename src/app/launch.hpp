#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "game/chart/chart.hpp"
#include "options/options.hpp"

namespace velorin {

// What one command line asks for, read back after parsing, with the entry's
// fallbacks where the engine yields no value (they equal the declared defaults).
struct LaunchRequest {
    std::filesystem::path assets;
    std::filesystem::path save_dir;
    bool reset_settings = false;
    bool reset_progress = false;
    bool reset_all = false;

    std::optional<std::string> character;
    std::optional<SongMode> mode;  // every song in this mode for this run
    std::optional<std::filesystem::path> songs;

    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> record;
    std::optional<std::string> song;
    std::string screen = "play";
    float from = 14.0f;
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::uint32_t fps = 30;
    float seconds = 5.0f;
    bool autopilot = false;
    bool no_preview = false;
    std::optional<std::filesystem::path> replay;  // recorded with --record

    bool wants_reset() const { return reset_all || reset_settings || reset_progress; }
    // A screenshot or a clip: no window is opened.
    bool headless() const { return screenshot.has_value() || record.has_value(); }
};

LaunchRequest read_request(const Values& values);

// The whole start-up: parses the arguments (without the program name), prints
// help or the declaration, performs a reset, or runs the game. Returns the
// process exit status; all output goes to the two streams.
int launch(std::span<const std::string> args, std::FILE* out, std::FILE* err);

}  // namespace velorin
