/*
 * Checks the text form of an option table, in which it can be written out and read back. Tables
 * come from OptionsBuilder, declaration() writes them, and from_declaration() reads the text line
 * by line and then applies the builder's own rules, so an error is either about a line or about
 * the table. The tests fix the exact output, the error messages and the round trip. The helpers
 * that split kinds into tokens and escape text are also tested alone, since both directions rest
 * on them.
 */
#include "options/declaration.hpp"

#include <gtest/gtest.h>

#include "game_table.hpp"
#include "options/options.hpp"

namespace velorin::cli {
namespace {

using declaration::escape_text;
using declaration::escape_token;
using declaration::kind_tokens;
using declaration::parse_kind;
using declaration::unescape;

const std::string header = "runspec-declaration 1\n";

// Gathers the awkward parts of the format in one table for the round trip: special characters in
// texts and choices, ranges open at one or both ends, lists, all three scopes, a default condition
// and an empty default. A new feature of the format should be added here too.
Options exotic_table() {
    OptionsBuilder b("odd\\tool");
    // The reader drops carriage returns at line ends, so the last character survives only if it is
    // written as an escape. The line break must be escaped too, or it would start a new line.
    b.about("Line one\nline two\r");
    b.ignore_unknown_in_links();
    PositionalSpec p("file");
    p.help = "Files\nto read";
    p.value_name = "FILE";
    p.repeatable = true;
    p.fetched = true;
    b.positional(p);
    b.option(
        OptionSpec("level", Kind::integer()).short_form('l').default_value("-3").set_repeatable());
    b.option(OptionSpec("gain", Kind::number(-0.5)).value_name("DB").default_value("0.25"));
    // Open below and with a very small upper bound, which must come back as exactly the same
    // number.
    b.option(OptionSpec("ratio", Kind::number(Kind::number_lowest, 1e-7)));
    // A kind line is split at spaces, so the space inside the first choice has to be escaped to
    // keep it one choice.
    b.option(OptionSpec("style", Kind::choice({"two words", "tab\there", "back\\slash"}))
                 .in_scope(Scope::link_only));
    b.option(OptionSpec("wipe", Kind::flag()).set_destructive().set_cheat());
    // The default all is not among the choices; a list of choices accepts it in addition to them.
    b.option(OptionSpec("parts", Kind::list(Kind::choice({"a", "b"})))
                 .unless_given("wipe")
                 .default_value("all"));
    b.option(OptionSpec("dirs", Kind::list(Kind::path())).in_scope(Scope::native_only));
    b.option(OptionSpec("sizes", Kind::list(Kind::size())).default_value("1x2,3X4"));
    b.option(OptionSpec("note", Kind::text())
                 .set_allow_empty()
                 .default_value("")
                 .help_text("Free text"));
    auto built = b.build();
    EXPECT_TRUE(built.has_value()) << built.error().display();
    return *built;
}

// Fixes the text character by character. Each option starts after a blank line, and its keys come
// in a set order whatever the order of the builder calls: note allows empty text before it sets
// its scope, yet scope is written first.
TEST(OptionsDeclaration, WritesEveryLineInOrder) {
    OptionsBuilder b("demo");
    PositionalSpec p("file");
    p.repeatable = true;
    b.positional(p);
    // Shows both ways of escaping: the space in a choice becomes \s, while help keeps its spaces
    // and escapes only the line break.
    b.option(OptionSpec("style", Kind::choice({"two words", "plain"}))
                 .short_form('s')
                 .help_text("First\nsecond")
                 .value_name("NAME")
                 .default_value("plain"));
    // Properties such as repeatable get a line only when set, but scope is written even when it is
    // the default, both.
    b.option(OptionSpec("bare", Kind::flag()).set_repeatable().set_destructive().set_cheat());
    b.option(OptionSpec("note", Kind::text()).set_allow_empty().in_scope(Scope::link_only));
    // The item kind follows the word list on the same line, with its own bounds behind it.
    b.option(OptionSpec("n", Kind::list(Kind::integer(-2, 5))));
    EXPECT_EQ(b.build()->declaration(),
              "runspec-declaration 1\n"
              "program demo\n"
              "positional file\n"
              "positional-repeatable\n"
              "\n"
              "option style\n"
              "kind choice two\\swords plain\n"
              "short s\n"
              "help First\\nsecond\n"
              "value-name NAME\n"
              "default plain\n"
              "scope both\n"
              "\n"
              "option bare\n"
              "kind flag\n"
              "scope both\n"
              "repeatable\n"
              "destructive\n"
              "cheat\n"
              "\n"
              "option note\n"
              "kind text\n"
              "scope link-only\n"
              "allow-empty\n"
              "\n"
              "option n\n"
              "kind list integer -2 5\n"
              "scope both\n");
}

TEST(OptionsDeclaration, OpenEndsAreWrittenAsTheTypeExtremes) {
    // An open end has no mark of its own in the text: it is written as the lowest or highest
    // 64-bit integer.
    auto tokens = kind_tokens(Kind::integer());
    EXPECT_EQ(tokens,
              (std::vector<std::string>{"integer", "-9223372036854775808", "9223372036854775807"}));
    auto number = kind_tokens(Kind::number(0.1));
    ASSERT_EQ(number.size(), 3u);
    // The short form 0.1, not the longer decimal expansion of the stored double.
    EXPECT_EQ(number[1], "0.1");
    // The open upper end is the largest double, about 1.8e308, written out in full: 309 digits
    // with no exponent or decimal point. Checking length and characters saves spelling it out.
    EXPECT_EQ(number[2].size(), 309u);
    EXPECT_EQ(number[2].find_first_of("eE."), std::string::npos);
}

TEST(OptionsDeclaration, ReadsBackAnEqualTable) {
    for (const Options& table : {testing::game_table(), exotic_table()}) {
        std::string text = table.declaration();
        auto back = Options::from_declaration(text);
        ASSERT_TRUE(back.has_value()) << back.error().display() << "\n" << text;
        EXPECT_TRUE(*back == table) << text;
        // Writing the table that was read must give the same text again, so nothing shifts over
        // repeated round trips.
        EXPECT_EQ(back->declaration(), text);
        EXPECT_EQ(back->help(), table.help());
        EXPECT_EQ(back->defaults(), table.defaults());
    }
}

TEST(OptionsDeclaration, SkipsCommentsBlankLinesAndCarriageReturns) {
    auto read = Options::from_declaration(
        "\n# written by hand\r\n\r\nruntime-declaration 1\n");  // wrong header on purpose, see
                                                                // below
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().line, 4u);

    // Comments stand before the header and between the keys, no blank line precedes the option,
    // and the last line has no line break. The checks on kind and help would fail if a carriage
    // return stayed on the end of either.
    auto ok = Options::from_declaration(
        "# a comment\n\nrunspec-declaration 1\r\nprogram p\r\n# between\r\noption a\r\nkind choice "
        "x y\r\n"
        "help h\r\nscope both");
    ASSERT_TRUE(ok.has_value()) << ok.error().display();
    EXPECT_EQ(ok->program(), "p");
    ASSERT_EQ(ok->specs().size(), 1u);
    EXPECT_EQ(ok->specs()[0].kind, Kind::choice({"x", "y"}));
    EXPECT_EQ(ok->specs()[0].help, "h");
}

// The display is the whole message. Faults in the text name a line, while faults found by the
// builder's rules do not.
struct ReadCase {
    std::string text;
    std::string display;
};

TEST(OptionsDeclaration, ReaderMessagesWithLineNumbers) {
    const std::string opt = header + "\noption a\n";  // the option line is line 3
    // Some rows need a closer look. The text of 262145 characters is one over the limit and is
    // refused although it is only a comment. A double range is written float, so number is an
    // unknown kind. The value 1e999 does not fit a double and is refused like a word. Only the
    // first space ends a key, so the tab stays in the scope. A missing kind is reported at the
    // line of its own option, here 3, not where the next one starts. An empty choice kind can be
    // read, and is then refused by the builder's rule.
    const ReadCase cases[] = {
        {"", "declaration text, line 1: the text is empty, expected \"runspec-declaration 1\""},
        {"# only a comment\n\n",
         "declaration text, line 1: the text is empty, expected \"runspec-declaration 1\""},
        {std::string(262145, '#'),
         "declaration text, line 1: the text is larger than 262144 bytes"},
        {"\n#c\nruntime 1\n",
         "declaration text, line 3: the first line must be \"runspec-declaration 1\""},
        {"runspec-declaration 2\n",
         "declaration text, line 1: the first line must be \"runspec-declaration 1\""},
        {header + "kind text\n",
         "declaration text, line 2: unknown key \"kind\" before the first option"},
        {header + "positional-help x\n",
         "declaration text, line 2: \"positional-help\" needs a \"positional\" line before it"},
        {header + "positional a\npositional b\n",
         "declaration text, line 3: \"positional\" given twice"},
        {header + "program a\nprogram b\n", "declaration text, line 3: \"program\" given twice"},
        {header + "ignore-unknown-in-links 1\n",
         "declaration text, line 2: \"ignore-unknown-in-links\" takes no value"},
        {header + "positional f\npositional-fetched yes\n",
         "declaration text, line 3: \"positional-fetched\" takes no value"},
        {opt + "kind text\nprogram x\n",
         "declaration text, line 5: unknown key \"program\" in an option"},
        {opt + "kind text\nabout x\n",
         "declaration text, line 5: unknown key \"about\" in an option"},
        {opt + "kind text\nkind flag\n", "declaration text, line 5: \"kind\" given twice"},
        {opt + "kind text\nhelp a\nhelp b\n", "declaration text, line 6: \"help\" given twice"},
        {opt + "kind text\nshort ab\n",
         "declaration text, line 5: short needs exactly one character"},
        {opt + "kind text\nshort\n", "declaration text, line 5: short needs exactly one character"},
        {opt + "kind text\nscope everywhere\n",
         "declaration text, line 5: unknown scope \"everywhere\""},
        {opt + "kind text\nrepeatable yes\n",
         "declaration text, line 5: \"repeatable\" takes no value"},
        {opt + "kind text\nallow-empty \n",
         "declaration text, line 5: \"allow-empty\" takes no value"},
        {opt + "kind\n", "declaration text, line 4: kind is empty"},
        {opt + "kind \n", "declaration text, line 4: kind is empty"},
        {opt + "kind integer 1\n",
         "declaration text, line 4: unknown or incomplete kind \"integer 1\""},
        {opt + "kind number 1 2\n",
         "declaration text, line 4: unknown or incomplete kind \"number 1 2\""},
        {opt + "kind list\n", "declaration text, line 4: unknown or incomplete kind \"list\""},
        {opt + "kind flag extra\n",
         "declaration text, line 4: unknown or incomplete kind \"flag extra\""},
        {opt + "kind integer one 5\n", "declaration text, line 4: \"one\" is not a number"},
        {opt + "kind float 0 1e999\n", "declaration text, line 4: \"1e999\" is not a number"},
        {opt + "kind float 0 inf\n", "declaration text, line 4: \"inf\" is not a number"},
        {opt + "kind choice a\\q\n", "declaration text, line 4: unknown escape \\q"},
        {opt + "kind text\nhelp ends with \\\n",
         "declaration text, line 5: text ends inside an escape"},
        {opt + "kind text\nhelp caf\\\u00e9\n",
         "declaration text, line 5: unknown escape \\\u00e9"},
        {header + "bad\x1bkey\n",
         "declaration text, line 2: unknown key \"bad\\x1bkey\" before the first option"},
        {opt + "kind text\nscope \tboth\n", "declaration text, line 5: unknown scope \"\\tboth\""},
        {opt + "help no kind here\n\noption b\nkind flag\n",
         "declaration text, line 3: option \"a\" has no kind"},
        {opt + "kind flag\n\noption b\n", "declaration text, line 6: option \"b\" has no kind"},
        // Faults of the table itself are reported as the builder reports them.
        {header + "option Bad\nkind text\n",
         "option name \"Bad\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {opt + "kind path\n", "path option \"a\" must be NativeOnly: paths never come from a link"},
        {opt + "kind integer 1 60\ndefault 0\n",
         "the default of option \"a\" does not fit its kind"},
        {opt + "kind choice\n", "option \"a\" needs distinct, non-empty choices"},
        {header + "positional a\noption a\nkind text\n",
         "positional argument \"a\" is declared twice, or shares a name with an option"},
    };
    for (const auto& c : cases) {
        auto read = Options::from_declaration(c.text);
        ASSERT_FALSE(read.has_value()) << c.display;
        // Prints at most 200 characters of the text, because one case is over 262000 characters
        // long.
        EXPECT_EQ(read.error().display(), c.display) << c.text.substr(0, 200);
    }
}

TEST(OptionsDeclaration, EscapesRoundTrip) {
    // Text runs to the end of its line, so spaces and tabs can stay; only the backslash and the
    // line-ending characters are escaped.
    EXPECT_EQ(escape_text("a\\b\nc\rd e\tf"), "a\\\\b\\nc\\rd e\tf");
    // Tokens share a line with others, so space and tab are escaped as well.
    EXPECT_EQ(escape_token("a\\b\nc\rd e\tf"), "a\\\\b\\nc\\rd\\se\\tf");
    // The text with a backslash followed by n shows why backslashes are doubled: left single, it
    // would read back as a line break.
    for (std::string text : {"", "plain", "a\\b\nc\rd e\tf", "\\n literally", "\u00e9\u2026"}) {
        EXPECT_EQ(unescape(escape_text(text)), text);
        // One unescape serves both forms, since the token escapes only add to those for text.
        EXPECT_EQ(unescape(escape_token(text)), text);
    }
    EXPECT_EQ(unescape("\\").error().display(), "text ends inside an escape");
    EXPECT_EQ(unescape("\\x").error().display(), "unknown escape \\x");
}

TEST(OptionsDeclaration, KindTokensRoundTrip) {
    // Covers each kind with bounds open and closed. The pair -1e-300 and 1e300 checks that extreme
    // numbers survive as text without losing precision.
    const Kind kinds[] = {Kind::flag(),
                          Kind::text(),
                          Kind::path(),
                          Kind::size(),
                          Kind::integer(-4, 9),
                          Kind::integer(),
                          Kind::number(0.1, 600),
                          Kind::number(),
                          Kind::number(-1e-300, 1e300),
                          Kind::choice({"a b", "c"}),
                          Kind::list(Kind::choice({"x"})),
                          Kind::list(Kind::number(0.5))};
    for (const Kind& kind : kinds) {
        auto back = parse_kind(kind_tokens(kind));
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, kind) << kind.expectation();
    }
    EXPECT_EQ(parse_kind(std::vector<std::string>{}).error().display(), "kind is empty");
    // The tokens arrive already split and unescaped, so a space inside one belongs to the choice.
    EXPECT_EQ(parse_kind(std::vector<std::string>{"choice", "a b"}).value(), Kind::choice({"a b"}));
    EXPECT_EQ(parse_kind(std::vector<std::string>{"nope"}).error().display(),
              "unknown or incomplete kind \"nope\"");
}

TEST(OptionsDeclaration, GameTableStartsAsDocumented) {
    // Compares only the beginning, up to the name of the second option, so later options can
    // change without touching this test.
    EXPECT_TRUE(testing::game_table().declaration().starts_with(
        "runspec-declaration 1\n"
        "program velorin\n"
        "about Velorin: a four-lane piano rhythm game starring Nilo\n"
        "\n"
        "option assets\n"
        "kind path\n"
        "help Directory with music, characters and game.cfg\n"
        "value-name DIR\n"
        "default assets\n"
        "scope native-only\n"
        "\n"
        "option save-dir\n"));
}

}  // namespace
}  // namespace velorin::cli
