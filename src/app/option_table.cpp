/*
 * Declares the command line the program accepts and turns it into a parser. options_builder()
 * collects one spec per option and options() builds them into the table that launch() parses with
 * and prints help from. read_request() then looks the values up by the same name strings, so a
 * renamed option has to change in both places, and so does a default that read_request() repeats
 * as its fallback.
 */
#include "app/option_table.hpp"

namespace velorin {

using cli::Kind;
using cli::Scope;

OptionsBuilder options_builder() {
    constexpr Scope native = Scope::native_only;
    OptionsBuilder builder(program_name);
    builder.about(program_about);

    builder.option(OptionSpec("assets", Kind::path())
                       .value_name("DIR")
                       .default_value("assets")
                       .in_scope(native)
                       .help_text("Directory with music, characters and game.cfg"));
    // No default is declared because the fallback is worked out at run time: read_request() asks
    // SaveDir::default_path() when the option is absent.
    builder.option(OptionSpec("save-dir", Kind::path())
                       .value_name("DIR")
                       .in_scope(native)
                       .help_text("Keep settings and scores in this directory"));
    // The resets can be combined. launch() performs them before it loads the config or the
    // characters and then exits, even if a screenshot or clip was asked for too.
    builder.option(OptionSpec("reset-settings", Kind::flag())
                       .in_scope(native)
                       .set_destructive()
                       .help_text("Delete the saved settings and exit"));
    builder.option(OptionSpec("reset-progress", Kind::flag())
                       .in_scope(native)
                       .set_destructive()
                       .help_text("Delete the saved scores and exit"));
    builder.option(OptionSpec("reset-all", Kind::flag())
                       .in_scope(native)
                       .set_destructive()
                       .help_text("Delete every saved file and exit"));
    builder.option(OptionSpec("character", Kind::text())
                       .value_name("ID")
                       .in_scope(Scope::both)
                       .help_text("Play as the character in assets/characters/ID for this run"));
    builder.option(
        OptionSpec("songs", Kind::path())
            .value_name("DIR")
            .in_scope(native)
            .help_text("Extra folder of songs (.track, .mid/.midi, .ogg/.mp3/.wav/.flac), "
                       "listed after the bundled and imported ones"));
    // read_request() maps "piano" to piano mode and any other value to lanes, so a third choice
    // added here would play as lanes until that mapping grows.
    builder.option(OptionSpec("mode", Kind::choice({"lanes", "piano"}))
                       .in_scope(Scope::both)
                       .help_text("Play every song in this mode (default: each song's own mode)"));
    builder.option(OptionSpec("screenshot", Kind::path())
                       .value_name("PNG")
                       .in_scope(native)
                       .help_text("Render one frame offscreen into this file and exit, no window"));
    // When both are given, --record wins over --screenshot, because run_headless() tests it first
    // and returns.
    builder.option(OptionSpec("record", Kind::path())
                       .value_name("DIR")
                       .in_scope(native)
                       .help_text("Record a silent mp4 of --screen offscreen into this directory "
                                  "and exit, no window"));
    // The range alone lets 7 through although 60 / 7 is not whole; with_fps() in record_clip() can
    // still refuse a rate, before anything is staged.
    builder.option(OptionSpec("fps", Kind::integer(1, 60))
                       .default_value("30")
                       .in_scope(native)
                       .help_text("Frames per second of --record (must divide 60)"));
    builder.option(OptionSpec("seconds", Kind::number(0.1, 600))
                       .default_value("5")
                       .in_scope(native)
                       .help_text("Length of the --record clip in seconds"));
    // stage() and run_headless() compare these names as plain strings, so a new one must be added
    // there too; stage() only sets the window size for a name it does not know.
    builder.option(OptionSpec("screen", Kind::choice({"title", "characters", "songs", "settings",
                                                      "play", "pause", "results", "loading"}))
                       .default_value("play")
                       .in_scope(native)
                       .help_text("Screen for --screenshot and --record"));
    // Must equal a file name or a chart title exactly; the first match in library order is taken,
    // for clips as well as screenshots.
    builder.option(OptionSpec("song", Kind::text())
                       .value_name("FILE")
                       .in_scope(native)
                       .help_text("Song file name or title for --screenshot (default: the first)"));
    builder.option(OptionSpec("from", Kind::number(0, 3600))
                       .default_value("14")
                       .in_scope(native)
                       .help_text("Seconds into the song at which --screenshot is taken"));
    builder.option(OptionSpec("size", Kind::size())
                       .default_value("1280x720")
                       .in_scope(native)
                       .help_text("Picture size of --screenshot"));
    builder.option(OptionSpec("autopilot", Kind::flag())
                       .in_scope(native)
                       .help_text("Let a bot play with human-like timing, for headless pictures"));
    builder.option(OptionSpec("no-preview", Kind::flag())
                       .in_scope(native)
                       .help_text("Play no song previews on the song list"));
    builder.option(OptionSpec("replay", Kind::path())
                       .value_name("FILE")
                       .in_scope(native)
                       .help_text("Record this replay with its sound instead of --screen: "
                                  "--record DIR writes DIR/{song} {date}.mp4"));
    // launch() answers a help request first, so help wins when both are asked for.
    builder.option(OptionSpec("print-runspec", Kind::flag())
                       .in_scope(native)
                       .help_text("Print the option declaration and exit"));

    return builder;
}

[[nodiscard]] std::expected<Options, DeclarationError> options() {
    return options_builder().build();
}

}  // namespace velorin
