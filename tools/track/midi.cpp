// velorin-track midi FILE [-o OUT.track]: converts a Standard MIDI File into
// a track document built on the built-in sound banks.
#include <fmt/format.h>

#include <cstdio>

#include "command_line.hpp"
#include "commands.hpp"
#include "options/options.hpp"
#include "song/track/midi/convert.hpp"
#include "store/files.hpp"

namespace velorin::track_tool {

namespace {

// The result of build goes to parse_command unopened, so a mistake in the declaration and a
// mistake on the command line both come back to run_midi through the same error path.
[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> midi_options() {
    cli::OptionsBuilder builder("velorin-track midi");
    builder.about(
        "Convert a Standard MIDI File into a track document: one song \"midi_track\", one layer "
        "per "
        "track with notes, repeated phrases as motifs, sounds from std:instruments. Writes the "
        "document to standard output, or to OUT. On failure prints \"FILE: ERROR\" on standard "
        "error "
        "and exits with 1.");
    builder.option(OptionSpec("output", cli::Kind::path())
                       .short_form('o')
                       .in_scope(cli::Scope::native_only)
                       .value_name("OUT.track")
                       .help_text("Write the track document to this file (replaced atomically)"));
    cli::PositionalSpec file("file");
    file.help = "The MIDI file to convert";
    builder.positional(std::move(file));
    return builder.build();
}

}  // namespace

int run_midi(Args args) {
    auto values = parse_command("midi", midi_options(), args);
    // The error held here is already an exit code, so it is returned as it stands with no message
    // of its own.
    if (!values) return values.error();
    const std::string* single = single_file(*values, "midi", "give exactly one MIDI file");
    if (!single) return 1;
    const std::string& path = *single;
    auto bytes = midi::read_file(path);
    if (!bytes) {
        print_error(fmt::format("{}: {}", path, bytes.error().display()));
        return 1;
    }
    auto import = song_from_midi(*bytes);
    if (!import) {
        print_error(fmt::format("{}: {}", path, import.error().display()));
        return 1;
    }
    // The whole document is built in memory before any output is touched, so a MIDI file that
    // cannot be read or converted leaves an existing OUT.track as it was.
    const std::string text = import->document.serialize();
    // With --output the document goes to the file alone and nothing reaches standard output.
    if (const auto out = values->path("output")) {
        if (auto written = files::write(*out, text); !written) {
            // The store's message names the file it could not write.
            print_error(fmt::format("{}: {}", path, written.error().display()));
            return 1;
        }
        return 0;
    }
    // Text still in the stdio buffer is only handed over by the flush, so a full disk or closed
    // pipe met at that point turns into exit code 1 here.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace velorin::track_tool
