/*
 * Pins the help output as exact text: column widths, notes in parentheses, section order and line
 * breaks. Small made-up tables go through the builder, build() and help() and are compared whole,
 * while the game's table is checked only at its start, its end and a few rows between. One test
 * calls layout_sections() directly with hand-made sections, which separates the layout rules from
 * the wording of option rows.
 */
#include "options/help.hpp"

#include <gtest/gtest.h>

#include "game_table.hpp"
#include "options/options.hpp"

namespace velorin::cli {
namespace {

// The widest left cell sets the description column: "-f, --fps <N>" has 13 characters and is
// followed by three spaces, so shorter cells are padded to 16. An option without a short letter is
// indented by four spaces to line up its long name.
TEST(OptionsHelp, TwoOptionsWithAboutText) {
    OptionsBuilder b("demo");
    b.about("Demo: shows the layout");
    b.option(OptionSpec("fps", Kind::integer(1, 60))
                 .short_form('f')
                 .default_value("30")
                 .help_text("Frames per second"));
    b.option(OptionSpec("quiet", Kind::flag()));
    EXPECT_EQ(b.build()->help(),
              "Demo: shows the layout\n"
              "\n"
              "Usage: demo [OPTIONS]\n"
              "\n"
              "Options:\n"
              "  -f, --fps <N>   Frames per second (from 1 to 60; default 30)\n"
              "      --quiet     \n"  // a row without description keeps its padding
              "  -h, --help      Show this help");
}

// Widths count characters, not bytes. The widest cell is the one of --tag with 27 characters,
// where the ellipsis counts as one, so descriptions start after 2 + 27 + 3 = 32 columns in every
// section, including the arguments and cheats.
TEST(OptionsHelp, SectionsNotesAndContinuationLines) {
    OptionsBuilder b("tool");
    PositionalSpec file("file");
    file.repeatable = true;
    file.help = "Song files to check";
    b.positional(file);
    // A line break in the help text continues in the description column, and the scope note
    // follows the last line, not the first.
    b.option(OptionSpec("output", Kind::path())
                 .value_name("D\u00c9ST")  // two bytes, one character
                 .in_scope(Scope::native_only)
                 .help_text("Where to write\nthe results"));
    // Without help text the row consists of its notes alone, joined by semicolons. The placeholder
    // repeats the one of the item kind.
    b.option(
        OptionSpec("tag", Kind::list(Kind::choice({"x", "y"}))).set_repeatable().set_destructive());
    b.option(OptionSpec("theme", Kind::text()).in_scope(Scope::link_only).help_text("Colours"));
    // A cheat leaves the Options section and gets a section of its own, which comes after the
    // --help row.
    b.option(OptionSpec("god-mode", Kind::flag()).set_cheat().help_text("Never fail"));
    auto options = b.build();
    // Stops with the builder's own message if the table is refused, before help() is called
    // through the result.
    ASSERT_TRUE(options.has_value()) << options.error().display();
    EXPECT_EQ(options->help(),
              "Usage: tool [OPTIONS] [FILE]...\n"
              "\n"
              "Arguments:\n"
              "  [FILE]...                     Song files to check\n"
              "\n"
              "Options:\n"
              "      --output <D\u00c9ST>           Where to write\n"
              "                                the results (command line only)\n"
              "      --tag <CHOICE,CHOICE,\u2026>   (comma-separated selection of: x | y (or all); "
              "repeatable; "
              "destructive, a link needs confirmation)\n"
              "      --theme <TEXT>            Colours (page address only)\n"
              "  -h, --help                    Show this help\n"
              "\n"
              "Cheats (turn off trophies and scores):\n"
              "      --god-mode                Never fail");
}

// One column width is shared by the sections: "-h, --help" with 10 characters also pads "check"
// and "render". A section without rows disappears together with its heading and blank line, and
// the text ends without a line break.
TEST(OptionsHelp, LayoutOfOtherSections) {
    std::vector<HelpSection> sections{
        {"Commands",
         {{"check", {"Load track files"}}, {"render", {"Render a song", "into a WAV file"}}}},
        {"Empty", {}},
        {"Options", {{"-h, --help", {"Show this help"}}}},
    };
    EXPECT_EQ(layout_sections(sections),
              "Commands:\n"
              "  check        Load track files\n"
              "  render       Render a song\n"
              "               into a WAV file\n"
              "\n"
              "Options:\n"
              "  -h, --help   Show this help");
}

// The longest cell, --screenshot <PNG>, fixes the padding in the rows below. Adding an option with
// a longer cell shifts them all, so these texts then need new spacing.
TEST(OptionsHelp, GameTableRows) {
    const std::string help = testing::game_table().help();
    EXPECT_TRUE(help.starts_with(
        "Velorin: a four-lane piano rhythm game starring Nilo\n\nUsage: velorin [OPTIONS]\n\n"
        "Options:\n"
        "      --assets <DIR>       Directory with music, characters and game.cfg (default "
        "assets; command line only)\n"))
        << help;
    // The line breaks at both ends tie the match to one whole row. The parentheses written in the
    // help text stay separate from the generated note that follows them.
    EXPECT_NE(help.find("\n      --fps <N>            Frames per second of --record (must divide "
                        "60) (from 1 to 60; "
                        "default 30; command line only)\n"),
              std::string::npos);
    EXPECT_NE(help.find("\n      --mode <CHOICE>      Play every song in this mode (default: each "
                        "song's own mode) "
                        "(one of: lanes | piano)\n"),
              std::string::npos);
    EXPECT_NE(
        help.find(
            "\n      --reset-all          Delete every saved file and exit (command line only; "
            "destructive, a link needs confirmation)\n"),
        std::string::npos);
    EXPECT_TRUE(help.ends_with(
        "\n      --print-runspec      Print the option declaration and exit (command line "
        "only)\n  -h, --help               Show this help"));
}

}  // namespace
}  // namespace velorin::cli
