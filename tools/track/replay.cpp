// velorin-track replay: judges a replay's inputs again in a headless game, as
// fast as the machine allows, and prints the results as autoplay does.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "commands.hpp"
#include "game/config.hpp"
#include "game/replay/replay_files.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "options/options.hpp"
#include "results_lines.hpp"
#include "store/files.hpp"

namespace velorin::track_tool {

namespace {

// Steps past the replay's last one before the run is taken as stuck.
constexpr double spare_seconds = 60.0;

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> replay_options() {
    cli::OptionsBuilder builder("velorin-track replay");
    builder.about(
        "Feed a replay's inputs into a headless run of its song and print the results: "
        "\"title\", \"perfect\", \"great\", \"good\", \"miss\", \"max combo\", \"score\", "
        "\"rank\" and \"failed\" lines.");
    // The directory is used twice: game.cfg is loaded from it, and its music folder is the last
    // place searched for the song.
    builder.option(cli::OptionSpec("assets", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("DIR")
                       .default_value("assets")
                       .help_text("The assets directory whose game.cfg sets the rules"));
    builder.option(cli::OptionSpec("songs", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("DIR")
                       .help_text("Look for the song here when it is no longer where it was"));
    cli::PositionalSpec file("file");
    file.help = "Replay file (from the save directory's replays folder)";
    builder.positional(std::move(file));
    return builder.build();
}

// Where the song was, else the same file name in the extra folder or the
// assets' music.
std::filesystem::path song_path(const Replay& replay, const std::filesystem::path& assets,
                                const std::optional<std::filesystem::path>& extra) {
    // The order is the priority: the recorded path, then the --songs folder, then the assets'
    // music. For a song "a.ogg" that has moved, "--songs extra" tries extra/a.ogg before
    // assets/music/a.ogg.
    std::vector<std::filesystem::path> places;
    if (!replay.path.empty()) places.emplace_back(replay.path);
    if (extra) places.push_back(*extra / replay.song);
    // Added whatever the replay and options hold, so the list is never empty and front below is
    // always valid.
    places.push_back(assets / "music" / replay.song);
    for (const auto& place : places) {
        if (files::is_file(place)) return place;
    }
    // When no candidate is a file the first is returned all the same, so the reading error in
    // run_replay names the place where the song was most expected.
    return places.front();
}

}  // namespace

int run_replay(Args args) {
    auto values = parse_command("replay", replay_options(), args);
    if (!values) return values.error();
    const std::string* file = single_file(*values, "replay", "no replay file given");
    if (!file) return 1;
    const std::filesystem::path assets = values->path("assets").value_or("assets");
    auto replay = load_replay(*file);
    if (!replay) {
        fmt::print(stderr, "{}\n", replay.error().display());
        return 1;
    }
    auto config = Config::load(assets);
    if (!config) {
        fmt::print(stderr, "{}\n", config.error().display());
        return 1;
    }
    // The path is only a best guess and may not exist; read_song on the next line is what reports
    // a missing song.
    const std::filesystem::path path = song_path(*replay, assets, values->path("songs"));
    auto song = songs::read_song(path, std::nullopt);
    if (!song) {
        fmt::print(stderr, "{}: {}\n", path.string(), song.error().display());
        return 1;
    }
    // The song is listed under the name the replay knows it by.
    song->file_name = replay->song;

    // The game gets a library of this one song, moved in, so nothing else from the assets or save
    // folders is listed. The name had to be set before the move.
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(*song));
    Game game(*config, {}, std::move(list), std::nullopt);
    // This has to succeed before the loop, which runs only while the Play screen is shown; on
    // failure the replay's path is printed with the reason.
    if (auto watched = game.watch_replay(*replay); !watched) {
        fmt::print(stderr, "{}: {}\n", *file, watched.error().display());
        return 1;
    }
    // A replay without steps counts as ending at 0, so back is never called on an empty list.
    const double last = replay->steps.empty() ? 0.0 : replay->steps.back().clock;
    // An upper bound in seconds for the whole run. With a lead-in of 2 and a last step at 120 it
    // is 2 + 3 + 120 + 60 = 185, which at 60 steps a second allows 11100 updates.
    const double limit = config->lead_in + 3.0 + last + spare_seconds;
    const auto max_steps = static_cast<std::uint64_t>(limit * 60.0);
    // Updates follow each other without sleeping, so the run is as fast as the machine. It
    // normally ends when the screen changes; the step count only stops a run that never leaves
    // Play.
    for (std::uint64_t step = 0; step < max_steps && game.menu().screen() == Screen::Play; ++step)
        game.update();
    // Leaving the loop does not prove success, since it may have hit the bound or gone to another
    // screen. Both conditions are needed before the results are dereferenced below.
    if (game.menu().screen() != Screen::Results || !game.run().results()) {
        fmt::print(stderr, "{}: the run did not reach its results\n", *file);
        return 1;
    }
    print_results(*game.run().results());
    return 0;
}

}  // namespace velorin::track_tool
