// velorin-track chart FILE: prints the chart the game would play for a song
// file, on the four lanes or, with --piano, on the piano keys.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_line.hpp"
#include "commands.hpp"
#include "game/chart/build.hpp"
#include "game/chart/float_text.hpp"
#include "game/config.hpp"
#include "game/import/song_format.hpp"
#include "game/piano/piano_chart.hpp"
#include "game/practice/speed.hpp"
#include "game/songs/library.hpp"
#include "options/options.hpp"
#include "song/track/load/song_file.hpp"
#include "store/difficulty.hpp"

namespace velorin::track_tool {

namespace {

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> chart_options() {
    cli::OptionsBuilder builder("velorin-track chart");
    builder.about(
        "Print the chart the game would play for a song file: \"title\", \"length\" (seconds) and "
        "\"notes\" lines, then one \"TIME LANE PITCH\" line per note. With --piano the piano "
        "chart: "
        "\"base\" and \"moved\" lines, then one \"START END KEY tap|hold\" line per note.");
    builder.option(cli::OptionSpec("difficulty", cli::Kind::choice({"easy", "normal", "hard"}))
                       .default_value("normal")
                       .help_text("Difficulty whose note gap thins the lane chart"));
    builder.option(
        cli::OptionSpec("piano", cli::Kind::flag()).help_text("Print the piano chart instead"));
    builder.option(cli::OptionSpec("speed", cli::Kind::text())
                       .value_name("FACTOR")
                       .help_text("The chart at this speed, as the game's practice plays it: every "
                                  "time divided by it (0.25 to 4; default 1)"));
    cli::PositionalSpec file("file");
    file.help = "Track document, MIDI file or recording to chart";
    builder.positional(std::move(file));
    return builder.build();
}

// The notes line gives the number of note lines that follow. The whole text is collected first and
// written with a single fputs.
void print_lanes(const Chart& chart) {
    std::string out = fmt::format("title {}\nlength {}\nnotes {}\n", chart.title,
                                  shortest_float(chart.length), chart.notes.size());
    for (const ChartNote& note : chart.notes) {
        out += fmt::format("{} {} {}\n", shortest_float(note.time), note.lane,
                           shortest_float(note.pitch));
    }
    std::fputs(out.c_str(), stdout);
}

void print_piano(const PianoChart& chart) {
    std::string out = fmt::format("base {}\nmoved {}\n", chart.base, chart.moved);
    for (const PianoNote& note : chart.notes) {
        out += fmt::format("{} {} {} {}\n", shortest_float(note.start), shortest_float(note.end),
                           note.key, note.hold ? "hold" : "tap");
    }
    std::fputs(out.c_str(), stdout);
}

}  // namespace

// Three routes lead to the output: a recording goes through its onset chart, while other files are
// loaded as a program that becomes a piano chart or a lane chart. Each route prints its chart only
// after the steps that can report an error have succeeded.
int run_chart(Args args) {
    auto values = parse_command("chart", chart_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "chart", "no song file given");
    if (!single) return 1;
    const std::string& file = *single;
    const Difficulty difficulty =
        difficulty_from_name(values->text("difficulty").value_or("normal"))
            .value_or(Difficulty::normal);
    // A speed of 1 leaves the times as they are, so the code below can apply it without asking
    // whether the option was given.
    float speed = 1.0f;
    if (const auto text = values->text("speed")) {
        auto read = parse_speed(*text);
        if (!read) {
            fmt::print(stderr, "velorin-track chart: {}\n", read.error().display());
            return 1;
        }
        speed = *read;
    }

    // A recording is charted from its onsets, as the game charts it.
    if (const auto format = SongFormat::of(file);
        format && format->kind == SongFormat::Kind::Audio) {
        // Checked before read_song, so the refusal does not depend on whether the recording can be
        // read.
        if (values->flag("piano")) {
            print_error(fmt::format("{}: a recording plays in lanes only", file));
            return 1;
        }
        auto song = songs::read_song(file, std::nullopt);
        if (!song) {
            print_error(fmt::format("{}: {}", file, song.error().display()));
            return 1;
        }
        // Thinning comes first and the speed second, so the same notes remain at every speed and
        // just their times change: at speed 2 a note at 12 seconds is printed at 6. The thinning
        // rules come from the built-in config, not from an assets directory as in autoplay.
        print_lanes(chart_at_speed(chart_for(song->chart, difficulty, Config::builtin()), speed));
        return 0;
    }
    // Files for which SongFormat::of gives no format come here too, along with the non-audio ones;
    // load_song_file decides whether they load.
    auto program = load_song_file(file);
    if (!program) {
        print_error(fmt::format("{}: {}", file, program.error().display()));
        return 1;
    }
    if (values->flag("piano")) {
        // The piano chart of the program at that tempo, as a piano run builds it.
        scale_speed(*program, speed, false);
        // Built from the program scaled in place above, so the minimum hold length is measured
        // against the times as played: at speed 2 a note of 1 second counts as half a second.
        auto chart = piano_chart(*program, default_hold_min);
        if (!chart) {
            print_error(fmt::format("{}: {}", file, chart.error().display()));
            return 1;
        }
        print_piano(*chart);
        return 0;
    }
    // Uses the program unscaled: the speed is applied once, to the finished chart, and scaling
    // here as well would divide the times twice.
    auto chart = program_chart(file, *program);
    if (!chart) {
        print_error(fmt::format("{}: {}", file, chart.error().display()));
        return 1;
    }
    // Thinned at the song's own speed, as a practice run thins it.
    print_lanes(chart_at_speed(chart_for(*chart, difficulty, Config::builtin()), speed));
    return 0;
}

}  // namespace velorin::track_tool
