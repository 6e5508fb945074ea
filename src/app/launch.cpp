#include "app/launch.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <filesystem>
#include <string_view>

#include "app/app.hpp"
#include "app/option_table.hpp"
#include "app/shoot.hpp"
#include "app/stage.hpp"
#include "app/window.hpp"
#include "character/character.hpp"
#include "game/audio/audio.hpp"
#include "game/config.hpp"
#include "game/midi/midi_input.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "io/escape.hpp"
#include "io/propagate.hpp"
#include "store/save_dir.hpp"
#include "ui/render/renderer.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// Writes one line; false when the stream refused it. Never throws: a full or
// closed stream must end the run with a status, not a crash.
bool print_line(std::FILE* stream, std::string_view text) {
    std::string line(text);
    line += '\n';
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}

// A failure that may echo a name or text from a file: its control
// characters are written as escapes, so it stays one harmless line.
bool print_error(std::FILE* stream, std::string_view text) {
    return print_line(stream, io::escape_controls(text));
}

// Help and the declaration are the whole result of their run: when they cannot
// be written, the run failed.
int print_result(std::FILE* out, std::FILE* err, std::string_view text) {
    if (print_line(out, text)) return 0;
    const int error = errno;
    print_line(err, fmt::format("cannot write to standard output: {}", std::strerror(error)));
    return 1;
}

// The songs of a run: the bundled ones, then (windowed) the imported ones,
// then the extra folder.
std::vector<songs::Listing> listings(const LaunchRequest& request,
                                     const std::optional<SaveDir>& save_dir) {
    std::optional<std::filesystem::path> save;
    if (save_dir) save = save_dir->path();
    return songs::library(request.assets / "music", save, request.songs);
}

// The game of a run, with its songs and the command line's character and mode.
[[nodiscard]] std::expected<std::unique_ptr<Game>, AppError> make_game(
    const LaunchRequest& request, const Config& config, std::vector<Character> characters,
    std::optional<SaveDir> save_dir, const AudioOpener& audio) {
    auto songs = listings(request, save_dir);
    auto game =
        std::make_unique<Game>(config, std::move(characters), std::vector<songs::LibrarySong>{},
                               std::move(save_dir), audio);
    game->set_listings(std::move(songs));
    if (request.character) {
        if (auto used = game->use_character(*request.character); !used)
            return std::unexpected(AppError{std::move(used.error())});
    }
    if (request.mode) game->set_all_modes(*request.mode);
    return game;
}

// The windowed game: the frame loop runs until the window closes.
[[nodiscard]] std::expected<void, AppError> run_window(const LaunchRequest& request,
                                                       const Config& config,
                                                       std::vector<Character> characters,
                                                       const SaveDir& save_dir) {
    VELORIN_TRY(game, make_game(request, config, std::move(characters), save_dir,
                                [](float volume) { return Audio::open(volume); }));
    (*game)->use_gamepads();
    (*game)->set_autopilot(request.autopilot);
    App app(std::move(*game));
    app.use_midi(std::make_unique<MidiInput>());
    auto looped = run_window_loop(app, [&]() -> std::expected<ui::Renderer, AppError> {
        auto renderer = ui::Renderer::load(app.game().menu().characters());
        if (!renderer)
            return std::unexpected(
                AppError{fmt::format("Failed to load font: {}", renderer.error().display())});
        return std::move(*renderer);
    });
    if (!looped) return std::unexpected(std::move(looped.error()));
    return {};
}

// A screenshot of one screen, drawn offscreen.
[[nodiscard]] std::expected<void, AppError> run_headless(const LaunchRequest& request,
                                                         const Config& config,
                                                         std::vector<Character> characters) {
    VELORIN_TRY(made, make_game(request, config, std::move(characters), std::nullopt, {}));
    Game& game = **made;
    game.set_autopilot(request.autopilot);
    // A run's screens show a song; the menus draw without one.
    const bool run_screen = request.screen == "play" || request.screen == "pause" ||
                            request.screen == "results" || request.screen == "loading";
    if (run_screen && game.library().songs().empty()) {
        return std::unexpected(
            AppError{fmt::format("No songs to play: the {} screen needs a song", request.screen)});
    }
    std::size_t song = 0;
    if (request.song) {
        for (std::size_t i = 0; i < game.library().songs().size(); ++i) {
            const songs::LibrarySong& listed = game.library().songs()[i];
            if (listed.file_name == *request.song || listed.chart.title == *request.song) {
                song = i;
                break;
            }
        }
    }
    capture::ShotRequest shot;
    shot.screen = request.screen;
    shot.width = request.width;
    shot.height = request.height;
    shot.start_seconds = request.from;
    if (request.record) {
        capture::ClipRequest clip;
        clip.folder = *request.record;
        clip.shot = shot;
        clip.fps = request.fps;
        clip.seconds = request.seconds;
        return record_clip(game, clip, song);
    }
    shot.output = *request.screenshot;
    stage(game, shot, song);
    return shoot(game, shot.output, shot.width, shot.height);
}

void warn_if_missing(std::FILE* err, std::string_view what, const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    print_line(err, fmt::format("Warning: the {} folder {} is not there; going on without it", what,
                                folder.string()));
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
        std::expected<void, StoreError> reset;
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
            print_error(err, reset.error().display());
            return 1;
        }
        return 0;
    }

    // A folder named on the command line (or the default assets) that is not
    // there is said once; the game goes on without what it would have held.
    warn_if_missing(err, "assets", request.assets);
    if (request.songs) warn_if_missing(err, "songs", *request.songs);

    // 7. The game's rules and timings.
    auto config = Config::load(request.assets);
    if (!config) {
        print_error(err, config.error().display());
        return 1;
    }

    // 8. The characters.
    auto characters = scan(request.assets / "characters");

    // 9 onwards: the window or a headless job.
    auto finished = request.headless()
                        ? run_headless(request, *config, std::move(characters))
                        : run_window(request, *config, std::move(characters), save_dir);
    if (!finished) {
        print_error(err, finished.error().display());
        return 1;
    }
    return 0;
}

}  // namespace velorin
