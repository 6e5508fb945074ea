// velorin-track check FILE...: loads each track file as the game would and
// reports the first error of each.
#include <fmt/format.h>

#include <cstdio>

#include "command_line.hpp"
#include "commands.hpp"
#include "io/escape.hpp"
#include "options/options.hpp"
#include "song/track/multisong/check_report.hpp"

namespace velorin::track_tool {

namespace {

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> check_options() {
    cli::OptionsBuilder builder("velorin-track check");
    builder.about(
        "Load track files with their imports, as the game does, and report each: "
        "\"FILE: ok, entry SONG, N songs, N layers, N sounds\" on standard output, or "
        "\"FILE: ERROR\" on standard error. Exits with 1 when any file fails to load.");
    cli::PositionalSpec files("file");
    files.help = "Track documents to check";
    files.repeatable = true;
    builder.positional(std::move(files));
    return builder.build();
}

}  // namespace

int run_check(Args args) {
    auto values = parse_command("check", check_options(), args);
    if (!values) return values.error();
    const auto& files = values->positionals();
    if (files.empty()) {
        fmt::print(stderr, "velorin-track check: no track file given (see --help)\n");
        return 1;
    }
    bool all_loaded = true;
    for (const std::string& file : files) {
        const TrackCheck report = check_track_file(file, file);
        std::FILE* out = report.ok ? stdout : stderr;
        // The line echoes the file's name and its song names, as escapes
        // where they hold control characters.
        fmt::print(out, "{}\n", io::escape_controls(report.line));
        std::fflush(out);
        all_loaded = all_loaded && report.ok;
    }
    return all_loaded ? 0 : 1;
}

}  // namespace velorin::track_tool
