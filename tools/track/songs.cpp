// velorin-track songs: builds the song library exactly as the game does and
// prints one tab-separated line per listing.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_line.hpp"
#include "commands.hpp"
#include "game/songs/library.hpp"
#include "game/songs/listing_row.hpp"
#include "options/options.hpp"

namespace velorin::track_tool {

namespace {

// No positional argument is declared, so run_songs has no single_file step; everything it needs
// comes from the three folder options.
[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> songs_options() {
    cli::OptionsBuilder builder("velorin-track songs");
    builder.about(
        "Build the song library as the game does (the assets' music folder, then the save "
        "directory's "
        "songs folder, then the extra folder) and print one line per song: file name, title, mode, "
        "source, format, chart notes and chart length in seconds, separated by tabs. Skipped files "
        "are "
        "reported on standard error as the game reports them.");
    // The default is declared here for the parser and repeated in run_songs as the fallback for an
    // absent value; the two have to stay the same.
    builder.option(OptionSpec("assets", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("DIR")
                       .default_value("assets")
                       .help_text("The assets directory whose music folder is listed first"));
    builder.option(
        OptionSpec("save-dir", cli::Kind::path())
            .in_scope(cli::Scope::native_only)
            .value_name("DIR")
            .help_text("A save directory: its imported songs follow, its onset cache is used"));
    builder.option(OptionSpec("songs", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("DIR")
                       .help_text("An extra folder of songs, listed last"));
    return builder.build();
}

}  // namespace

int run_songs(Args args) {
    auto values = parse_command("songs", songs_options(), args);
    if (!values) return values.error();
    const std::filesystem::path assets = values->path("assets").value_or("assets");
    // The two optional folders are passed on as they are, absent or not, so the library decides
    // what a missing one means. The argument order matches the listing order: music, save
    // directory, extra folder.
    const auto listings =
        songs::library(assets / "music", values->path("save-dir"), values->path("songs"));
    for (const songs::Listing& listing : listings) {
        const std::string row = songs::listing_row(listing);
        // Nothing is added between rows, so each row has to bring its own line end. Writing by
        // size puts the row out byte for byte, with no format string that a percent sign in a
        // title could upset.
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    // An empty library prints nothing and still exits with 0, so a script has to count the lines
    // to tell whether songs were found.
    return 0;
}

}  // namespace velorin::track_tool
