// velorin-track: checks, formats, charts, renders and converts song files.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "options/help.hpp"

namespace {

using namespace velorin::track_tool;

// One row of the command table, which drives both the usage text and the dispatch in main. A row
// whose run is null is left out of the usage, and its name is answered as an unknown command.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(Args);
};

// Commands are added here as they land.
const Command commands[] = {
    {"check", "Load track files and report the first error of each", run_check},
    {"fmt", "Write a track file back in the standard layout", run_fmt},
    {"midi", "Convert a MIDI file into a track document", run_midi},
    {"chart", "Print the chart the game would play for a song file", run_chart},
    {"render", "Render a song into a WAV file", run_render},
    {"play", "Play a song on the audio output, as the game plays it", run_play},
    {"songs", "List the song library as the game builds it", run_songs},
    {"onsets", "Print the onsets found in an audio recording", run_onsets},
    {"autoplay", "Play a song with the autopilot and print the results", run_autoplay},
    {"sound-table", "Measure the built-in sounds into the MIDI loudness table", run_sound_table},
};

// The same layout as the options help of every command: about text, usage,
// then aligned rows of the enabled commands and the built-in help option.
void print_usage(std::FILE* out) {
    velorin::cli::HelpSection listed{"Commands", {}};
    for (const auto& c : commands) {
        if (c.run) listed.rows.push_back({c.name, {c.summary}});
    }
    velorin::cli::HelpSection options{"Options", {{"-h, --help", {"Show this help"}}}};
    std::string text =
        "velorin-track: checks, formats, charts, renders and converts song files\n\n"
        "Usage: velorin-track COMMAND [ARGS]...\n\n";
    text += velorin::cli::layout_sections({listed, options});
    text += "\n\nRun 'velorin-track COMMAND --help' for the options of a command.\n";
    std::fputs(text.c_str(), out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A call without arguments is an error, so the usage goes to standard error with status 1;
    // asked for by option, it goes to standard output with status 0.
    if (args.empty()) {
        print_usage(stderr);
        return 1;
    }
    // Only the first argument is looked at: in "chart --help" the option goes to the command,
    // whose parse_command call prints its own help.
    if (args[0] == "--help" || args[0] == "-h") {
        print_usage(stdout);
        return 0;
    }
    for (const auto& c : commands) {
        if (c.run && args[0] == c.name) {
            // The command sees the arguments after its name: for "chart a.mid --piano" these are
            // "a.mid" and "--piano". The span does not own them; args outlives the call.
            return c.run(Args(args).subspan(1));
        }
    }
    std::fprintf(stderr, "velorin-track: unknown command '%s'\n", args[0].c_str());
    return 1;
}
