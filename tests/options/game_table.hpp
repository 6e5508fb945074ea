/*
 * Builds one complete option table in code and offers it in two forms: a builder that can still be
 * extended, and a finished Options ready to parse arguments or print help. The second form is
 * built from the first, so both describe the same rows. Nothing is cached, so each call makes a
 * fresh table and tests share no state through it. The order of the option() calls matters,
 * because the help tests expect --assets as the first row and --print-runspec as the last declared
 * one.
 */
#pragma once
// A copy of the game's option table, so the engine's tests exercise every
// kind, scope, switch and default the game relies on.
#include "options/options.hpp"

namespace velorin::cli::testing {

// Returned by value and not yet built, so a caller can add rows of its own before calling build().
inline OptionsBuilder game_table_builder() {
    OptionsBuilder b("velorin");
    b.about("Velorin: a four-lane piano rhythm game starring Nilo");
    // Marks a spec as available on the command line only, which also adds that note to its help
    // row. The rows without this wrapper, --character and --mode, keep the default scope.
    auto native = [](OptionSpec s) { return s.in_scope(Scope::native_only); };
    b.option(native(OptionSpec("assets", Kind::path())
                        .value_name("DIR")
                        .default_value("assets")
                        .help_text("Directory with music, characters and game.cfg")));
    // There is no default here, so path("save-dir") is empty until the user gives one, unlike
    // "assets" above.
    b.option(native(OptionSpec("save-dir", Kind::path())
                        .value_name("DIR")
                        .help_text("Keep settings and scores in this directory")));
    // The destructive mark is independent of the scope and adds its own note to the help row,
    // after the scope note.
    b.option(native(OptionSpec("reset-settings", Kind::flag())
                        .set_destructive()
                        .help_text("Delete the saved settings and exit")));
    b.option(native(OptionSpec("reset-progress", Kind::flag())
                        .set_destructive()
                        .help_text("Delete the saved scores and exit")));
    b.option(native(OptionSpec("reset-all", Kind::flag())
                        .set_destructive()
                        .help_text("Delete every saved file and exit")));
    b.option(OptionSpec("character", Kind::text())
                 .value_name("ID")
                 .help_text("Play as the character in assets/characters/ID for this run"));
    b.option(native(
        OptionSpec("songs", Kind::path())
            .value_name("DIR")
            .help_text("Extra folder of songs (.track, .mid/.midi, .ogg/.mp3/.wav/.flac), listed "
                       "after the bundled and imported ones")));
    // Choices are matched case-sensitively, so "PIANO" is a bad value.
    b.option(OptionSpec("mode", Kind::choice({"lanes", "piano"}))
                 .help_text("Play every song in this mode (default: each song's own mode)"));
    b.option(
        native(OptionSpec("screenshot", Kind::path())
                   .value_name("PNG")
                   .help_text("Render one frame offscreen into this file and exit, no window")));
    b.option(native(
        OptionSpec("record", Kind::path())
            .value_name("DIR")
            .help_text("Record a silent mp4 of --screen offscreen into this directory and exit, no "
                       "window")));
    // Both ends of the range are accepted: 1 and 60 pass, 0 and 61 fail. The range is what the
    // kind checks; the divisor rule is stated in the help text only.
    b.option(native(OptionSpec("fps", Kind::integer(1, 60))
                        .default_value("30")
                        .help_text("Frames per second of --record (must divide 60)")));
    b.option(native(OptionSpec("seconds", Kind::number(0.1, 600))
                        .default_value("5")
                        .help_text("Length of the --record clip in seconds")));
    b.option(native(OptionSpec("screen", Kind::choice({"title", "characters", "songs", "settings",
                                                       "play", "pause", "results", "loading"}))
                        .default_value("play")
                        .help_text("Screen for --screenshot and --record")));
    b.option(
        native(OptionSpec("song", Kind::text())
                   .value_name("FILE")
                   .help_text("Song file name or title for --screenshot (default: the first)")));
    b.option(native(OptionSpec("from", Kind::number(0, 3600))
                        .default_value("14")
                        .help_text("Seconds into the song at which --screenshot is taken")));
    // Defaults are written as text, in the form a user would type, and are read back typed: this
    // one becomes Size{1280, 720}.
    b.option(native(OptionSpec("size", Kind::size())
                        .default_value("1280x720")
                        .help_text("Picture size of --screenshot")));
    b.option(
        native(OptionSpec("autopilot", Kind::flag())
                   .help_text("Let a bot play with human-like timing, for headless pictures")));
    b.option(native(OptionSpec("print-runspec", Kind::flag())
                        .help_text("Print the option declaration and exit")));
    return b;
}

// Dereferences the result of build() directly, so the rows above must form a table that build()
// accepts.
inline Options game_table() {
    return *game_table_builder().build();
}

}  // namespace velorin::cli::testing
