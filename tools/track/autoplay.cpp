// velorin-track autoplay: plays one song through a headless game with the
// autopilot, as fast as the machine allows, and prints the results.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_line.hpp"
#include "commands.hpp"
#include "game/config.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "io/escape.hpp"
#include "options/options.hpp"
#include "store/difficulty.hpp"

namespace velorin::track_tool {

namespace {

// A run that has not reached its results this long after its chart ended
// is stuck; the tool says so instead of spinning.
constexpr double spare_seconds = 60.0;

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> autoplay_options() {
    cli::OptionsBuilder builder("velorin-track autoplay");
    builder.about(
        "Play a song through the game without window or sound, the autopilot at the keys, and "
        "print the results: \"title\", \"perfect\", \"great\", \"good\", \"miss\", \"max combo\", "
        "\"score\", \"rank\" and \"failed\" lines.");
    builder.option(cli::OptionSpec("difficulty", cli::Kind::choice({"easy", "normal", "hard"}))
                       .default_value("normal")
                       .help_text("Difficulty of the chart played"));
    // No default here: when the option is absent, text("mode") is empty and run_autoplay leaves
    // the song's own mode alone.
    builder.option(cli::OptionSpec("mode", cli::Kind::choice({"lanes", "piano"}))
                       .help_text("Play mode; the song's own mode when not given"));
    builder.option(cli::OptionSpec("assets", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("DIR")
                       .default_value("assets")
                       .help_text("The assets directory whose game.cfg sets the rules"));
    cli::PositionalSpec file("file");
    file.help = "Track document, MIDI file or audio recording to play";
    builder.positional(std::move(file));
    return builder.build();
}

// The counts are indexed from best to worst: 0 perfect, 1 great, 2 good, 3 miss. The title can
// come from the song file, so its control characters are escaped to keep one result per line.
void print_results(const Results& results) {
    fmt::print(
        "title {}\nperfect {}\ngreat {}\ngood {}\nmiss {}\nmax combo {}\nscore {}\nrank {}\n"
        "failed {}\n",
        io::escape_controls(results.title), results.counts[0], results.counts[1], results.counts[2],
        results.counts[3], results.max_combo, results.score, rank_name(results.rank),
        results.failed ? "yes" : "no");
}

}  // namespace

int run_autoplay(Args args) {
    auto values = parse_command("autoplay", autoplay_options(), args);
    if (!values) return values.error();
    const std::string* file = single_file(*values, "autoplay", "no song file given");
    if (!file) return 1;
    const std::filesystem::path assets = values->path("assets").value_or("assets");
    auto config = Config::load(assets);
    if (!config) {
        fmt::print(stderr, "{}\n", config.error().display());
        return 1;
    }
    auto song = songs::read_song(*file, std::nullopt);
    if (!song) {
        print_error(fmt::format("{}: {}", *file, song.error().display()));
        return 1;
    }

    // The library holds just this song, which is why index 0 is started below. The song is moved
    // into the list and the list into the game, so neither is usable here afterwards.
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(*song));
    Game game(*config, {}, std::move(list), std::nullopt);
    game.set_autopilot(true);
    // The first fallback covers a missing value, the second a name that difficulty_from_name does
    // not know; both end at normal.
    game.set_difficulty(difficulty_from_name(values->text("difficulty").value_or("normal"))
                            .value_or(Difficulty::normal));
    if (auto mode = values->text("mode"))
        game.set_all_modes(*mode == "piano" ? SongMode::Piano : SongMode::Lanes);

    game.start_song(0);
    // Taken after start_song, since it belongs to the run just started. Without a session the
    // limit is still the lead-in plus the spare time.
    const Session* session = game.run().session();
    // Upper bound in seconds, turned into updates at 60 per second: a lead-in of 2 and an end time
    // of 100 give 162 seconds, so max_steps is 9720.
    const double limit = config->lead_in + (session ? session->end_time() : 0.0) + spare_seconds;
    const auto max_steps = static_cast<std::uint64_t>(limit * 60.0);
    for (std::uint64_t step = 0; step < max_steps && game.menu().screen() == Screen::Play; ++step)
        game.update();
    // The loop also ends on a spent step limit or on some other screen, so both conditions are
    // checked before the results are dereferenced.
    if (game.menu().screen() != Screen::Results || !game.run().results()) {
        print_error(fmt::format("{}: the run did not reach its results", *file));
        return 1;
    }
    print_results(*game.run().results());
    return 0;
}

}  // namespace velorin::track_tool
