#include "app/launch.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <expected>

#include "app/option_table.hpp"
#include "game/config.hpp"
#include "store/save_dir.hpp"

namespace velorin {
namespace {

// Writes one line; false when the stream refused it. Never throws: a full or
// closed stream must end the run with a status, not a crash.
bool print_line(std::FILE* stream, std::string_view text) {
    std::string line(text);
    line += '\n';
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}

// Help and the declaration are the whole result of their run: when they cannot
// be written, the run failed.
int print_result(std::FILE* out, std::FILE* err, std::string_view text) {
    if (print_line(out, text)) return 0;
    const int error = errno;
    print_line(err, fmt::format("cannot write to standard output: {}", std::strerror(error)));
    return 1;
}

// The windowed game. The song library, the game state, the gamepads, the
// in-game recorder and the frame loop attach here; until they exist the run
// ends at once without opening anything.
std::expected<void, std::string> run_window(const LaunchRequest& request, const Config& config,
                                            const SaveDir& save_dir) {
    (void)request;
    (void)config;
    (void)save_dir;
    return {};
}

// Offscreen screenshot or clip. The capture back ends attach here; until they
// exist the request is refused rather than reported as done.
std::expected<void, std::string> run_headless(const LaunchRequest& request, const Config& config) {
    (void)config;
    return std::unexpected(std::string(request.record
                                           ? "Recording clips is not available in this build"
                                           : "Screenshots are not available in this build"));
}

}  // namespace

LaunchRequest read_request(const Values& values) {
    LaunchRequest request;
    request.assets = values.path("assets").value_or("assets");
    if (auto save = values.path("save-dir")) {
        request.save_dir = *save;
    } else {
        request.save_dir = SaveDir::default_path();
    }
    request.reset_settings = values.flag("reset-settings");
    request.reset_progress = values.flag("reset-progress");
    request.reset_all = values.flag("reset-all");

    request.character = values.text("character");
    if (auto mode = values.text("mode"))
        request.mode = *mode == "piano" ? SongMode::Piano : SongMode::Lanes;
    request.songs = values.path("songs");

    request.screenshot = values.path("screenshot");
    request.record = values.path("record");
    request.song = values.text("song");
    request.screen = values.text("screen").value_or("play");
    request.from = values.number("from").value_or(14.0f);
    auto size = values.size("size").value_or(cli::Size{1280, 720});
    request.width = size.width;
    request.height = size.height;
    request.fps = static_cast<std::uint32_t>(values.integer("fps").value_or(30));
    request.seconds = values.number("seconds").value_or(5.0f);
    request.autopilot = values.flag("autopilot");
    return request;
}

int launch(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
    // 1. The option table.
    auto table = options();
    if (!table) {
        print_line(err, table.error().display());
        return 1;
    }

    // 2. The command line; any fault ends the run before anything is touched.
    auto values = table->parse(args);
    if (!values) {
        print_line(err, values.error().display());
        return 1;
    }

    // 3, 4. Texts that end the run.
    if (values->help_requested()) return print_result(out, err, table->help());
    if (values->flag("print-runspec")) return print_result(out, err, table->declaration());

    // 5. Where the game reads from and writes to.
    const LaunchRequest request = read_request(*values);
    const SaveDir save_dir(request.save_dir);

    // 6. A reset wins over everything below and loads nothing.
    // A file that is there but cannot be removed fails the run with one line.
    if (request.wants_reset()) {
        std::expected<void, std::string> reset;
        if (request.reset_all) {
            reset = save_dir.reset(true, true);
        } else {
            // Each file on its own: only reset-all also clears the onset cache.
            if (request.reset_settings) reset = save_dir.reset(true, false);
            if (request.reset_progress) {
                auto progress = save_dir.reset(false, true);
                if (reset) reset = std::move(progress);
            }
        }
        if (!reset) {
            print_line(err, reset.error());
            return 1;
        }
        return 0;
    }

    // 7. The game's rules and timings.
    auto config = Config::load(request.assets);
    if (!config) {
        print_line(err, config.error());
        return 1;
    }

    // 8 onwards: the characters, then the window or a headless job.
    auto finished = request.headless() ? run_headless(request, *config)
                                       : run_window(request, *config, save_dir);
    if (!finished) {
        print_line(err, finished.error());
        return 1;
    }
    return 0;
}

}  // namespace velorin
