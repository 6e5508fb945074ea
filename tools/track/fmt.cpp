// velorin-track fmt FILE: reads one track document (its imports are left as
// they are written) and prints it back in the writer's standard layout.
#include <fmt/format.h>

#include <cstdio>

#include "command_line.hpp"
#include "commands.hpp"
#include "options/options.hpp"
#include "song/track/format/read_source.hpp"
#include "song/track/format/track_sections.hpp"

namespace velorin::track_tool {

namespace {

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> fmt_options() {
    cli::OptionsBuilder builder("velorin-track fmt");
    builder.about(
        "Read a track document and write it to standard output in the standard layout: every entry "
        "rewritten by the track writer, directives at their defaults dropped. Imports are kept as "
        "written and not loaded. On failure prints \"FILE: ERROR\" on standard error and exits "
        "with 1.");
    cli::PositionalSpec file("file");
    file.help = "The track document to format";
    builder.positional(std::move(file));
    return builder.build();
}

}  // namespace

int run_fmt(Args args) {
    auto values = parse_command("fmt", fmt_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "fmt", "give exactly one track file");
    if (!single) return 1;
    const std::string& path = *single;
    auto text = track::read_song_source(path);
    if (!text) {
        // The reader's error is a section error; wrapping it in a ParseError gives it the same
        // display call as the parse failure below.
        print_error(
            fmt::format("{}: {}", path, ParseError::section(std::move(text.error())).display()));
        return 1;
    }
    auto document = parse_track(*text);
    if (!document) {
        print_error(fmt::format("{}: {}", path, document.error().display()));
        return 1;
    }
    // Reached only once the whole document has been read and parsed, so a failing file puts
    // nothing on standard output.
    const std::string written = document->serialize();
    // Written by length, so a zero byte in the text would not cut the output short as it would
    // with fputs.
    std::fwrite(written.data(), 1, written.size(), stdout);
    // Output may be buffered, so a failed write, for instance to a full disk, can show up only at
    // the flush; its result therefore decides the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace velorin::track_tool
