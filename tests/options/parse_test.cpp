/*
 * Checks how an option table turns arguments or name and value pairs into typed values, and the
 * exact error text when it cannot. The tests use two tables: the game's own, and one from
 * tool_table with short letters, repeatable and destructive options, scopes and free arguments.
 * Command lines go through parse, while page addresses and runtime settings go through parse_pairs
 * with a Source that decides which options are allowed and how errors are worded. Both give either
 * Values, which the tests query by name and kind, or a CommandLineError.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game_table.hpp"
#include "options/options.hpp"

namespace velorin::cli {
namespace {

using Args = std::vector<std::string>;
using Code = CommandLineError::Code;

// A table with the switches the game's own table does not use.
Options tool_table(bool ignore_unknown = false) {
    OptionsBuilder b("tool");
    b.option(OptionSpec("verbose", Kind::flag()).short_form('v'));
    // Both bounds belong to the range: 10 is refused with "from 0 to 9".
    b.option(OptionSpec("level", Kind::integer(0, 9)).short_form('l'));
    // Allowing empty text lets "-n=" and "--name=" give "", where the game's --song refuses an
    // empty value.
    b.option(OptionSpec("name", Kind::text()).short_form('n').set_allow_empty());
    b.option(OptionSpec("tag", Kind::text()).short_form('t').set_repeatable());
    // Destructive matters only for page addresses in these tests: there the value waits for
    // confirmation, while the command line and runtime apply it at once.
    b.option(OptionSpec("wipe", Kind::flag()).set_destructive());
    // The default "a" holds only while wipe is not given. With wipe and no explicit parts, all
    // three choices are selected.
    b.option(OptionSpec("parts", Kind::list(Kind::choice({"a", "b", "c"})))
                 .default_value("a")
                 .unless_given("wipe"));
    // Reachable from a page address only; the command line and runtime both refuse it. The dir
    // option below is the mirror case, refused by page addresses and runtime.
    b.option(OptionSpec("theme", Kind::text()).in_scope(Scope::link_only));
    b.option(OptionSpec("dir", Kind::path()).in_scope(Scope::native_only));
    PositionalSpec files("file");
    files.repeatable = true;
    b.positional(files).ignore_unknown_in_links(ignore_unknown);
    // EXPECT_TRUE is used since the ASSERT macros return without a value and so compile only in
    // functions that return void.
    auto built = b.build();
    EXPECT_TRUE(built.has_value()) << built.error().display();
    return *built;
}

// One failing command line with its expected code and full message. The message is compared whole,
// so any change of wording in the parser must be repeated in these rows.
struct ErrorCase {
    Args args;
    Code code;
    std::string display;
};

TEST(OptionsParse, GameCommandLineErrors) {
    const Options game = testing::game_table();
    // Some rows fix less obvious rules. In "--fps --seconds 2" the second option is not swallowed
    // as the value of the first. "--help=1" is unknown because help takes no value, and "--" is
    // unknown because this table takes no free arguments. In "--bogus --fps" both arguments are
    // wrong and the first one is reported.
    const ErrorCase cases[] = {
        {{"--fps"}, Code::needs_value, "command line: --fps needs a value"},
        {{"--fps", "--seconds", "2"}, Code::needs_value, "command line: --fps needs a value"},
        {{"--fps=0"},
         Code::bad_value,
         "command line: bad value \"0\" for --fps, expected an integer from 1 to 60"},
        {{"--fps", "61"},
         Code::bad_value,
         "command line: bad value \"61\" for --fps, expected an integer from 1 to 60"},
        {{"--seconds", "0.05"},
         Code::bad_value,
         "command line: bad value \"0.05\" for --seconds, expected a number from 0.1 to 600"},
        {{"--from=3601"},
         Code::bad_value,
         "command line: bad value \"3601\" for --from, expected a number from 0 to 3600"},
        {{"--mode", "PIANO"},
         Code::bad_value,
         "command line: bad value \"PIANO\" for --mode, expected one of lanes | piano"},
        {{"--size", "0x720"},
         Code::bad_value,
         "command line: bad value \"0x720\" for --size, expected a size like 1280x720"},
        {{"--size", "1280*720"},
         Code::bad_value,
         "command line: bad value \"1280*720\" for --size, expected a size like 1280x720"},
        {{"--autopilot=maybe"},
         Code::bad_value,
         "command line: bad value \"maybe\" for --autopilot, expected true or false (also 1/0, "
         "yes/no, on/off)"},
        {{"--song="},
         Code::bad_value,
         "command line: bad value \"\" for --song, expected non-empty text"},
        {{"--character", ""},
         Code::bad_value,
         "command line: bad value \"\" for --character, expected non-empty text"},
        {{"--fps", "30", "--fps=30"},
         Code::given_twice,
         "command line: --fps given more than once"},
        {{"--autopilot", "--autopilot=no"},
         Code::given_twice,
         "command line: --autopilot given more than once"},
        {{"--help=1"}, Code::unknown_option, "command line: unknown option --help"},
        {{"--foo=bar"}, Code::unknown_option, "command line: unknown option --foo"},
        {{"--"}, Code::unknown_option, "command line: unknown option --"},
        {{"-x"}, Code::unknown_option, "command line: unknown option -x"},
        {{"-hv"}, Code::unknown_option, "command line: unknown option -h"},
        {{""}, Code::unexpected_argument, "command line: unexpected argument \"\""},
        {{"-"}, Code::unexpected_argument, "command line: unexpected argument \"-\""},
        {{"song.track"},
         Code::unexpected_argument,
         "command line: unexpected argument \"song.track\""},
        {{"--bogus", "--fps"}, Code::unknown_option, "command line: unknown option --bogus"},
    };
    for (const auto& c : cases) {
        auto parsed = game.parse(c.args);
        ASSERT_FALSE(parsed.has_value()) << c.display;
        EXPECT_EQ(parsed.error().code, c.code) << c.display;
        EXPECT_EQ(parsed.error().source, Source::command_line);
        EXPECT_EQ(parsed.error().display(), c.display);
    }
}

TEST(OptionsParse, InlineAndSeparateValuesAgree) {
    const Options game = testing::game_table();
    // An explicit plus sign is accepted for integers, so "+20" reads as 20.
    for (const Args& args : {Args{"--fps=20"}, Args{"--fps", "20"}, Args{"--fps", "+20"}}) {
        auto v = game.parse(args);
        ASSERT_TRUE(v.has_value()) << v.error().display();
        EXPECT_EQ(v->integer("fps"), 20);
    }
}

TEST(OptionsParse, GameValuesAndDefaults) {
    const Options game = testing::game_table();
    // With no arguments, look-ups fall back to the table's defaults. An option without a default,
    // such as save-dir, gives nullopt instead of an empty path.
    auto none = game.parse(Args{});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->path("assets"), std::filesystem::path("assets"));
    EXPECT_EQ(none->path("save-dir"), std::nullopt);
    EXPECT_EQ(none->integer("fps"), 30);
    EXPECT_EQ(none->number("seconds"), 5.0f);
    EXPECT_EQ(none->number("from"), 14.0f);
    EXPECT_EQ(none->text("screen"), "play");
    EXPECT_EQ(none->size("size"), (Size{1280, 720}));
    EXPECT_FALSE(none->flag("autopilot"));
    EXPECT_FALSE(none->help_requested());

    // Letter case is ignored in the X of a size and in the words for a flag, but not in choices:
    // "PIANO" is refused for --mode in the error cases. The 0.1 for --seconds is the lowest value
    // allowed.
    auto v = game.parse(Args{"--song", "-x", "--size", "1280X720", "--autopilot=YES", "--seconds",
                             "0.1", "--mode", "piano", "--screenshot", "out.png"});
    ASSERT_TRUE(v.has_value()) << v.error().display();
    // An argument with a single dash is taken as the value of the option before it, unlike one
    // with two dashes.
    EXPECT_EQ(v->text("song"), "-x");
    EXPECT_EQ(v->size("size"), (Size{1280, 720}));
    EXPECT_TRUE(v->flag("autopilot"));
    EXPECT_EQ(v->number("seconds"), 0.1f);
    EXPECT_EQ(v->get<std::string>("mode"), "piano");
    EXPECT_EQ(v->get<std::filesystem::path>("screenshot"), std::filesystem::path("out.png"));

    // Typed look-ups of another kind give nothing.
    EXPECT_EQ(v->text("fps"), std::nullopt);
    EXPECT_EQ(v->path("song"), std::nullopt);
    EXPECT_EQ(v->integer("seconds"), std::nullopt);
    // A flag look-up has no empty result, so a name of another kind reads as false, the same as a
    // flag that is off.
    EXPECT_FALSE(v->flag("song"));
    EXPECT_EQ(v->text("no-such-option"), std::nullopt);

    auto off = game.parse(Args{"--autopilot=no"});
    ASSERT_TRUE(off.has_value());
    EXPECT_FALSE(off->flag("autopilot"));
    // Tells an explicit "no" from a flag that was never mentioned; flag() returns false for both.
    EXPECT_TRUE(off->was_given("autopilot"));
}

TEST(OptionsParse, HelpIsRecognisedOnlyAsAWholeArgument) {
    const Options game = testing::game_table();
    // Help may stand beside other options, and the parse still succeeds; the caller has to ask
    // help_requested().
    for (const Args& args : {Args{"-h"}, Args{"--help"}, Args{"--reset-all", "--help"}}) {
        auto v = game.parse(args);
        ASSERT_TRUE(v.has_value()) << v.error().display();
        EXPECT_TRUE(v->help_requested());
    }
    // A value that happens to be -h is still a value.
    auto v = game.parse(Args{"--song", "-h"});
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->help_requested());
    EXPECT_EQ(v->text("song"), "-h");
    // --help after an option that needs a value is not consumed as its value.
    auto missing = game.parse(Args{"--song", "--help"});
    // Here the missing value wins over the help request, so the parse fails and no help flag
    // reaches the caller.
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().display(), "command line: --song needs a value");
}

TEST(OptionsParse, ShortLetters) {
    const Options tool = tool_table();
    // A failed ASSERT leaves only this lambda, so the calls after it still run. The message prints
    // args[0], so args must not be empty.
    auto check = [&](const Args& args, auto&& expect) {
        auto v = tool.parse(args);
        ASSERT_TRUE(v.has_value()) << args[0] << ": " << v.error().display();
        expect(*v);
    };
    check({"-v"}, [](const Values& v) { EXPECT_TRUE(v.flag("verbose")); });
    check({"-v=no"}, [](const Values& v) { EXPECT_FALSE(v.flag("verbose")); });
    // For an option that takes a value, the rest of the argument after the letter is the value,
    // and a leading "=" is dropped: "-l5" and "-l=5" both give 5.
    check({"-l5"}, [](const Values& v) { EXPECT_EQ(v.integer("level"), 5); });
    check({"-l=5"}, [](const Values& v) { EXPECT_EQ(v.integer("level"), 5); });
    check({"-l", "5"}, [](const Values& v) { EXPECT_EQ(v.integer("level"), 5); });
    check({"-n="}, [](const Values& v) { EXPECT_EQ(v.text("name"), ""); });
    check({"--name="}, [](const Values& v) { EXPECT_EQ(v.text("name"), ""); });
    check({"-n", ""}, [](const Values& v) { EXPECT_EQ(v.text("name"), ""); });

    // Messages use the long name even when the short letter was typed, so "-l" is reported as
    // --level. Flags cannot be bundled: "-vx" is unknown as a whole, while an unknown letter is
    // reported alone. That letter is a whole UTF-8 character, so the accented one is not cut after
    // its first byte.
    const ErrorCase cases[] = {
        {{"-vx"}, Code::unknown_option, "command line: unknown option -vx"},
        {{"-q"}, Code::unknown_option, "command line: unknown option -q"},
        {{"-\u00e9t\u00e9"}, Code::unknown_option, "command line: unknown option -\u00e9"},
        {{"-l"}, Code::needs_value, "command line: --level needs a value"},
        {{"-l", "--verbose"}, Code::needs_value, "command line: --level needs a value"},
        {{"-l10"},
         Code::bad_value,
         "command line: bad value \"10\" for --level, expected an integer from 0 to 9"},
        {{"-v", "--verbose"}, Code::given_twice, "command line: --verbose given more than once"},
        {{"--theme", "dark"},
         Code::wrong_scope,
         "command line: --theme is only available in a page address"},
        {{"--parts", "a,d"},
         Code::bad_value,
         "command line: bad value \"a,d\" for --parts, expected a comma-separated selection of a | "
         "b | c (or all)"},
    };
    // The source is not compared by itself here; the "command line:" prefix in each display covers
    // it.
    for (const auto& c : cases) {
        auto parsed = tool.parse(c.args);
        ASSERT_FALSE(parsed.has_value()) << c.display;
        EXPECT_EQ(parsed.error().code, c.code) << c.display;
        EXPECT_EQ(parsed.error().display(), c.display);
    }
}

TEST(OptionsParse, RepeatableKeepsEveryValueAndTheLastWins) {
    // Mixes the three spellings, separate, inline and attached, to show that they feed the same
    // list in argument order.
    auto v = tool_table().parse(Args{"-t", "a", "--tag=b", "-tc"});
    ASSERT_TRUE(v.has_value()) << v.error().display();
    ASSERT_EQ(v->given("tag").size(), 3u);
    EXPECT_EQ(v->given("tag")[0], Value(std::string("a")));
    // The single-value look-up returns the last of the three, while given() keeps them all.
    EXPECT_EQ(v->text("tag"), "c");
}

TEST(OptionsParse, ListOfChoicesWithDefaultUnlessGiven) {
    const Options tool = tool_table();
    auto plain = tool.parse(Args{});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->texts("parts"), (std::vector<std::string>{"a"}));

    auto wiped = tool.parse(Args{"--wipe"});
    ASSERT_TRUE(wiped.has_value());
    // The condition on wipe replaces the default "a" with the full selection, in declaration
    // order.
    EXPECT_EQ(wiped->texts("parts"), (std::vector<std::string>{"a", "b", "c"}));

    // An explicit list beats the condition on wipe and keeps the order typed, so "c,b" does not
    // become "b,c".
    auto chosen = tool.parse(Args{"--wipe", "--parts", "c,b"});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->texts("parts"), (std::vector<std::string>{"c", "b"}));

    // The word "all" stands for every choice; it is not one of the declared choices itself.
    auto all = tool.parse(Args{"--parts=all"});
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->texts("parts"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(OptionsParse, Positionals) {
    const Options tool = tool_table();
    // A lone "-" is a free argument. The first "--" is dropped and ends option parsing, so the
    // later "--verbose" and "-h" are plain text and help is not requested. The flag is true only
    // because of the earlier "-v".
    auto v = tool.parse(Args{"one.track", "-v", "-", "--", "--verbose", "-h"});
    ASSERT_TRUE(v.has_value()) << v.error().display();
    EXPECT_EQ(v->positionals(), (std::vector<std::string>{"one.track", "-", "--verbose", "-h"}));
    EXPECT_TRUE(v->flag("verbose"));
    EXPECT_FALSE(v->help_requested());

    auto empty = tool.parse(Args{""});
    ASSERT_FALSE(empty.has_value());
    // The code differs from the game table's unexpected_argument because this table does accept
    // free arguments, just not empty ones.
    EXPECT_EQ(empty.error().code, Code::empty_argument);
    EXPECT_EQ(empty.error().display(), "command line: an argument cannot be empty");
}

TEST(OptionsParse, SingleFreeArgumentRejectsASecond) {
    OptionsBuilder b("one");
    PositionalSpec file("file");
    b.positional(file);
    // Without repeatable the first free argument fills the only place, so the error names "b" and
    // not "a".
    auto v = b.build()->parse(Args{"a", "b"});
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().display(), "command line: unexpected argument \"b\"");

    PositionalSpec many("file");
    many.repeatable = true;
    auto ok = OptionsBuilder("many").positional(many).build()->parse(Args{"a", "b"});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->positionals().size(), 2u);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(OptionsParsePairs, ScopesAndNamesOfOtherSources) {
    const Options tool = tool_table();
    // Carries the source as well, because the same pair is worded differently for a page address
    // and for runtime.
    struct Case {
        Pairs pairs;
        Source source;
        std::string display;
    };
    // Names are quoted without dashes, since these sources have no command line syntax. For dir, a
    // page address is told where the option does work, while runtime only learns that it is not
    // available. A repeat is refused even when both values are equal, as the two wipe pairs show.
    const Case cases[] = {
        {{{"dir", "x"}},
         Source::page_address,
         "page address: \"dir\" is only available on the command line"},
        {{{"dir", "x"}}, Source::runtime, "runtime: \"dir\" is not available here"},
        {{{"theme", "x"}}, Source::runtime, "runtime: \"theme\" is not available here"},
        {{{"nope", "1"}}, Source::page_address, "page address: unknown option \"nope\""},
        {{{"level", "x"}},
         Source::page_address,
         "page address: bad value \"x\" for \"level\", expected an integer from 0 to 9"},
        {{{"wipe", "1"}, {"wipe", "1"}},
         Source::page_address,
         "page address: \"wipe\" given more than once"},
        {{{"level", "1"}, {"level", "2"}},
         Source::runtime,
         "runtime: \"level\" given more than once"},
    };
    for (const auto& c : cases) {
        auto v = tool.parse_pairs(c.pairs, c.source);
        ASSERT_FALSE(v.has_value()) << c.display;
        EXPECT_EQ(v.error().display(), c.display);
    }
    // With unknown names ignored, "nope" is dropped without an error and the pair after it still
    // takes effect.
    auto ignored =
        tool_table(true).parse_pairs(Pairs{{"nope", "1"}, {"theme", "dark"}}, Source::page_address);
    ASSERT_TRUE(ignored.has_value()) << ignored.error().display();
    EXPECT_EQ(ignored->text("theme"), "dark");
}

TEST(OptionsParsePairs, DestructiveValuesFromAPageWaitForConfirmation) {
    // An empty value switches a flag on, as in an address that carries just the name. As wipe is
    // destructive and comes from a page, it is held back, while verbose applies at once.
    auto v = tool_table().parse_pairs(Pairs{{"wipe", ""}, {"verbose", "on"}}, Source::page_address);
    ASSERT_TRUE(v.has_value()) << v.error().display();
    EXPECT_TRUE(v->has_pending());
    EXPECT_FALSE(v->flag("wipe"));
    EXPECT_EQ(v->pending("wipe").size(), 1u);
    EXPECT_TRUE(v->flag("verbose"));
    // A pending condition already selects every choice.
    EXPECT_EQ(v->texts("parts"), (std::vector<std::string>{"a", "b", "c"}));
    // Moves the held values into effect; before this call flag("wipe") must stay false, or a link
    // alone could trigger the action.
    v->confirm_pending();
    EXPECT_FALSE(v->has_pending());
    EXPECT_TRUE(v->flag("wipe"));

    auto runtime = tool_table().parse_pairs(Pairs{{"wipe", "yes"}}, Source::runtime);
    ASSERT_TRUE(runtime.has_value());
    EXPECT_TRUE(runtime->flag("wipe"));
}

TEST(OptionsParseError, QuotedTextsStayOnOneLineAndCannotSteerTheTerminal) {
    const Options game = testing::game_table();
    // Control characters and bytes that are not valid UTF-8 are written as escapes, while
    // printable text beyond ASCII stays as it is. U+009B is encoded as the bytes c2 9b, so both
    // appear as "\xc2\x9b". One literal below is split after \x9b because the compiler would
    // otherwise read the following "b" as another hex digit.
    const std::pair<Args, std::string> cases[] = {
        {{"two\nlines"}, "command line: unexpected argument \"two\\nlines\""},
        {{"--fps", "\x1b[2J6\t"},
         "command line: bad value \"\\x1b[2J6\\t\" for --fps, expected an integer from 1 to 60"},
        {{"--caf\u00e9\r"}, "command line: unknown option --caf\u00e9\\r"},
        // U+009B is a one-character terminal command introducer; a lone 0x9b
        // byte is read as one by terminals in eight-bit mode.
        {{"--fps", "\u009b2J"},
         "command line: bad value \"\\xc2\\x9b2J\" for --fps, expected an integer from 1 to 60"},
        {{"a\x9b"
          "b\xff"},
         "command line: unexpected argument \"a\\x9bb\\xff\""},
        {{"--x\xc3"}, "command line: unknown option --x\\xc3"},
        {{"\u00a0\u2026\U0001f3b9"},
         "command line: unexpected argument \"\u00a0\u2026\U0001f3b9\""},
    };
    for (const auto& [args, display] : cases) {
        auto parsed = game.parse(args);
        ASSERT_FALSE(parsed.has_value()) << display;
        EXPECT_EQ(parsed.error().display(), display);
    }
}

TEST(OptionsParseError, RemainingTexts) {
    // These errors are built directly through their factory functions, so only the wording is
    // checked, not the conditions that raise them.
    EXPECT_EQ(CommandLineError::no_page(Source::page_address).display(),
              "page address: there is no browser page to read");
    EXPECT_EQ(CommandLineError::bad_percent_encoding(Source::page_address, "%zz", "not a hex digit")
                  .display(),
              "page address: bad percent-encoding in \"%zz\": not a hex digit");
    EXPECT_EQ(CommandLineError::not_fetchable(Source::command_line, "ftp://x").display(),
              "command line: \"ftp://x\": only http and https URLs are fetched, not \"ftp://x\"");
}

}  // namespace
}  // namespace velorin::cli
