/*
 * Pins the command line's option table in three forms: the list of specs in order, the help text
 * word for word, and the declaration text, which must read back as an equal table. The tests share
 * one table built on first use. A new or changed option therefore has to be entered both in the
 * expected rows and in the expected help, while the declaration is mostly checked against itself
 * by the round trip.
 */
#include "app/option_table.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "options/declaration.hpp"

namespace velorin {
namespace {

using cli::KindTag;
using cli::Scope;

// Built at the first call and kept until the program ends, so references into it stay valid across
// tests. A table that cannot be built is reported with its own message.
const Options& table() {
    static const Options built = [] {
        auto result = options();
        if (!result) ADD_FAILURE() << result.error().display();
        return *result;
    }();
    return built;
}

struct Row {
    const char* name;
    KindTag kind;
    const char* label;  // value label shown in help, empty for flags
    // Defaults are compared as the text that was declared, so the number 30 appears as "30";
    // nullopt means that no default was declared, which differs from an empty one.
    std::optional<std::string> default_text;
    Scope scope;
    bool destructive;
};

TEST(OptionTable, DeclaresEveryOptionInOrder) {
    const Scope native = Scope::native_only;
    // The order matters, because the help and the declaration list the options in it. The two rows
    // with scope both are the ones whose help lines lack the words "command line only", and the
    // three destructive rows are the ones whose lines mention confirmation.
    const std::vector<Row> rows = {
        {"assets", KindTag::path, "DIR", "assets", native, false},
        {"save-dir", KindTag::path, "DIR", std::nullopt, native, false},
        {"reset-settings", KindTag::flag, "", std::nullopt, native, true},
        {"reset-progress", KindTag::flag, "", std::nullopt, native, true},
        {"reset-all", KindTag::flag, "", std::nullopt, native, true},
        {"character", KindTag::text, "ID", std::nullopt, Scope::both, false},
        {"songs", KindTag::path, "DIR", std::nullopt, native, false},
        {"mode", KindTag::choice, "CHOICE", std::nullopt, Scope::both, false},
        {"screenshot", KindTag::path, "PNG", std::nullopt, native, false},
        {"record", KindTag::path, "DIR", std::nullopt, native, false},
        {"fps", KindTag::integer, "N", "30", native, false},
        {"seconds", KindTag::number, "NUMBER", "5", native, false},
        {"screen", KindTag::choice, "CHOICE", "play", native, false},
        {"song", KindTag::text, "FILE", std::nullopt, native, false},
        {"from", KindTag::number, "NUMBER", "14", native, false},
        {"size", KindTag::size, "WxH", "1280x720", native, false},
        {"autopilot", KindTag::flag, "", std::nullopt, native, false},
        {"no-preview", KindTag::flag, "", std::nullopt, native, false},
        {"replay", KindTag::path, "FILE", std::nullopt, native, false},
        {"print-runspec", KindTag::flag, "", std::nullopt, native, false},
    };
    const auto& specs = table().specs();
    // Stops the test on a mismatch, since the loop below indexes both lists with one counter. The
    // --help option is no row here although the help text shows it, so it is not one of the
    // table's specs.
    ASSERT_EQ(specs.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const cli::OptionSpec& option = specs[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(option.name, row.name);
        EXPECT_EQ(option.kind.tag(), row.kind);
        EXPECT_EQ(option.value_label(), row.label);
        EXPECT_EQ(option.default_value(), row.default_text);
        EXPECT_EQ(option.scope, row.scope);
        EXPECT_EQ(option.destructive, row.destructive);
        // No option has a letter of its own; -h belongs to the help line alone. Not being
        // repeatable is what makes a second --fps an error on the command line.
        EXPECT_FALSE(option.short_letter.has_value());
        EXPECT_FALSE(option.repeatable);
        EXPECT_FALSE(option.cheat);
        EXPECT_FALSE(option.allow_empty);
    }
    // The order of the choices counts too: the help prints them in this order, divided by bars.
    EXPECT_EQ(table().find("mode")->kind.choices(), (std::vector<std::string>{"lanes", "piano"}));
    EXPECT_EQ(table().find("screen")->kind.choices(),
              (std::vector<std::string>{"title", "characters", "songs", "settings", "play", "pause",
                                        "results", "loading"}));
}

TEST(OptionTable, HelpText) {
    // Neighbouring literals are joined, so a line ends only where \n stands and a long option
    // remains one line. The closing brackets are put together from the spec in a fixed order, as
    // for --fps: range, default, then scope. The bracketed defaults of --mode and --song are part
    // of their written help, as neither option declares a default.
    const std::string expected =
        "Velorin: a four-lane piano rhythm game starring Nilo\n"
        "\n"
        "Usage: velorin [OPTIONS]\n"
        "\n"
        "Options:\n"
        "      --assets <DIR>       Directory with music, characters and game.cfg (default assets; "
        "command line only)\n"
        "      --save-dir <DIR>     Keep settings and scores in this directory (command line "
        "only)\n"
        "      --reset-settings     Delete the saved settings and exit (command line only; "
        "destructive, a link needs confirmation)\n"
        "      --reset-progress     Delete the saved scores and exit (command line only; "
        "destructive, a link needs confirmation)\n"
        "      --reset-all          Delete every saved file and exit (command line only; "
        "destructive, a link needs confirmation)\n"
        "      --character <ID>     Play as the character in assets/characters/ID for this run\n"
        "      --songs <DIR>        Extra folder of songs (.track, .mid/.midi, "
        ".ogg/.mp3/.wav/.flac), listed after the bundled and imported ones (command line only)\n"
        "      --mode <CHOICE>      Play every song in this mode (default: each song's own mode) "
        "(one of: lanes | piano)\n"
        "      --screenshot <PNG>   Render one frame offscreen into this file and exit, no window "
        "(command line only)\n"
        "      --record <DIR>       Record a silent mp4 of --screen offscreen into this directory "
        "and exit, no window (command line only)\n"
        "      --fps <N>            Frames per second of --record (must divide 60) (from 1 to 60; "
        "default 30; command line only)\n"
        "      --seconds <NUMBER>   Length of the --record clip in seconds (from 0.1 to 600; "
        "default 5; command line only)\n"
        "      --screen <CHOICE>    Screen for --screenshot and --record (one of: title | "
        "characters | songs | settings | play | pause | results | loading; default play; command "
        "line only)\n"
        "      --song <FILE>        Song file name or title for --screenshot (default: the first) "
        "(command line only)\n"
        "      --from <NUMBER>      Seconds into the song at which --screenshot is taken (from 0 "
        "to 3600; default 14; command line only)\n"
        "      --size <WxH>         Picture size of --screenshot (default 1280x720; command line "
        "only)\n"
        "      --autopilot          Let a bot play with human-like timing, for headless pictures "
        "(command line only)\n"
        "      --no-preview         Play no song previews on the song list (command line only)\n"
        "      --replay <FILE>      Record this replay with its sound instead of --screen: "
        "--record DIR writes DIR/{song} {date}.mp4 (command line only)\n"
        "      --print-runspec      Print the option declaration and exit (command line only)\n"
        "  -h, --help               Show this help";
    // There is no line break after the last line; whoever prints the text has to add it.
    EXPECT_EQ(table().help(), expected);
}

TEST(OptionTable, DeclarationStartsAsDocumentedAndReadsBackAsTheSameTable) {
    const std::string text = table().declaration();
    // Matched at position 0 only, so the format line with its number must come first. An option is
    // a block of lines opened by its name and closed by a blank line.
    EXPECT_EQ(text.rfind("runspec-declaration 1\n"
                         "program velorin\n"
                         "about Velorin: a four-lane piano rhythm game starring Nilo\n"
                         "\n"
                         "option assets\n"
                         "kind path\n"
                         "help Directory with music, characters and game.cfg\n"
                         "value-name DIR\n"
                         "default assets\n"
                         "scope native-only\n"
                         "\n",
                         0),
              0u)
        << text;
    // The range follows the kind on the same line, lowest value first: 1 60 here is "from 1 to 60"
    // in the help.
    EXPECT_NE(text.find("option fps\nkind integer 1 60\n"), std::string::npos);
    // The kind the code calls number is written as float in the declaration.
    EXPECT_NE(text.find("option seconds\nkind float 0.1 600\n"), std::string::npos);
    // Spans the end of one block and the start of the next, which shows that destructive is a bare
    // word after the scope and that the two reset options stay neighbours.
    EXPECT_NE(text.find("scope native-only\ndestructive\n\noption reset-progress\n"),
              std::string::npos);

    auto read_back = Options::from_declaration(text);
    ASSERT_TRUE(read_back) << read_back.error().display();
    // Equality of the tables covers what was read, and the two comparisons below cover what is
    // written from it again. A change to the declaration's writer thus needs the matching change
    // in its reader.
    EXPECT_TRUE(*read_back == table());
    EXPECT_EQ(read_back->help(), table().help());
    EXPECT_EQ(read_back->declaration(), text);
}

}  // namespace
}  // namespace velorin
