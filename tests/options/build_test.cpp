/*
 * Checks what OptionsBuilder accepts and how it reports a table it refuses. The tests declare
 * options and positional arguments on a builder, and the faults come out of build(), which gives
 * either the finished options or one DeclarationError with a code and a message. A table of cases
 * covers the refusals, a second test stays just inside the same rules, and the last one settles
 * which fault is reported when there are two.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game_table.hpp"
#include "options/options.hpp"

namespace velorin::cli {
namespace {

using Code = DeclarationError::Code;

// One faulty table: declare fills a new builder, and code and message are what build() must then
// report. The label only names the case when a check fails.
struct BuildCase {
    const char* label;
    std::function<void(OptionsBuilder&)> declare;
    Code code;
    std::string message;
};

// Text needs no range, choices or special scope, so an option made here brings no fault of its own
// into a case.
OptionSpec text(std::string name) {
    return OptionSpec(std::move(name), Kind::text());
}

TEST(OptionsBuild, GameTableBuilds) {
    auto built = testing::game_table_builder().build();
    ASSERT_TRUE(built.has_value()) << built.error().display();
    // Adding or removing an option in the game table means changing this count.
    EXPECT_EQ(built->specs().size(), 20u);
    // Defaults are held as typed values, not as the text they were declared with, so the integer
    // type must match too.
    EXPECT_EQ(built->defaults().at("fps"), Value(std::int64_t{30}));
    EXPECT_EQ(built->defaults().at("size"), Value(Size{1280, 720}));
    EXPECT_EQ(built->defaults().at("assets"), Value(std::filesystem::path("assets")));
    // An option declared without a default has no entry at all, so a lookup with at() would throw
    // for it.
    EXPECT_FALSE(built->defaults().contains("save-dir"));
}

TEST(OptionsBuild, ReportsEachDeclarationFault) {
    // Each row should break one rule only, since build() reports a single fault and a second one
    // could hide the first. Messages are compared whole, so rewording one means changing its rows
    // here. The names help and h are reserved: help is refused as an option and as a positional
    // argument, h as a short form. Scope defaults to both, which is why a path option fails
    // without any in_scope call.
    const BuildCase cases[] = {
        {"empty name", [](auto& b) { b.option(text("")); }, Code::bad_name,
         "option name \"\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {"upper case", [](auto& b) { b.option(text("Fps")); }, Code::bad_name,
         "option name \"Fps\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {"leading digit", [](auto& b) { b.option(text("1st")); }, Code::bad_name,
         "option name \"1st\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {"double dash", [](auto& b) { b.option(text("a--b")); }, Code::bad_name,
         "option name \"a--b\" must be lowercase letters, digits and single dashes, starting with "
         "a letter"},
        {"trailing dash", [](auto& b) { b.option(text("a-")); }, Code::bad_name,
         "option name \"a-\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {"underscore", [](auto& b) { b.option(text("a_b")); }, Code::bad_name,
         "option name \"a_b\" must be lowercase letters, digits and single dashes, starting with a "
         "letter"},
        {"help is built in", [](auto& b) { b.option(OptionSpec("help", Kind::flag())); },
         Code::built_in, "option \"help\" is built in"},
        {"short h is built in", [](auto& b) { b.option(text("height").short_form('h')); },
         Code::built_in, "option \"h\" is built in"},
        {"short digit", [](auto& b) { b.option(text("one").short_form('1')); }, Code::bad_short,
         "short option '1' must be an ASCII letter"},
        {"short non-ASCII", [](auto& b) { b.option(text("one").short_form(U'\u00e9')); },
         Code::bad_short, "short option '\u00e9' must be an ASCII letter"},
        {"short twice",
         [](auto& b) { b.option(text("one").short_form('o')).option(text("two").short_form('o')); },
         Code::duplicate_short, "short option 'o' is used twice"},
        {"name twice",
         [](auto& b) { b.option(text("one")).option(OptionSpec("one", Kind::flag())); },
         Code::duplicate_name, "option \"one\" is declared twice"},
        {"path from links", [](auto& b) { b.option(OptionSpec("dir", Kind::path())); },
         Code::path_scope, "path option \"dir\" must be NativeOnly: paths never come from a link"},
        {"list of paths from links",
         [](auto& b) {
             // The rule looks through the list at its item kind, and link_only breaks it just as
             // the default scope does.
             b.option(OptionSpec("dirs", Kind::list(Kind::path())).in_scope(Scope::link_only));
         },
         Code::path_scope, "path option \"dirs\" must be NativeOnly: paths never come from a link"},
        {"no choices", [](auto& b) { b.option(OptionSpec("c", Kind::choice({}))); },
         Code::bad_choices, "option \"c\" needs distinct, non-empty choices"},
        {"empty choice",
         [](auto& b) {
             b.option(OptionSpec("c", Kind::choice({"a", ""})));
         },
         Code::bad_choices, "option \"c\" needs distinct, non-empty choices"},
        {"repeated choice",
         [](auto& b) {
             // The repeated choice is not next to its twin, so comparing neighbours alone would
             // miss it.
             b.option(OptionSpec("c", Kind::choice({"a", "b", "a"})));
         },
         Code::bad_choices, "option \"c\" needs distinct, non-empty choices"},
        {"choice all in a list",
         [](auto& b) {
             // In a list of choices the word all is itself accepted as a value, so a choice of
             // that name would be ambiguous. The fault shares its message with the two cases
             // above.
             b.option(OptionSpec("c", Kind::list(Kind::choice({"a", "all"}))));
         },
         Code::bad_choices, "option \"c\" needs distinct, non-empty choices"},
        {"integer range", [](auto& b) { b.option(OptionSpec("n", Kind::integer(5, 4))); },
         Code::empty_range, "option \"n\" has an empty range"},
        {"number range", [](auto& b) { b.option(OptionSpec("n", Kind::number(1, 0.5))); },
         Code::empty_range, "option \"n\" has an empty range"},
        {"list of flags", [](auto& b) { b.option(OptionSpec("l", Kind::list(Kind::flag()))); },
         Code::bad_list, "option \"l\" is a list of flags or lists"},
        {"list of lists",
         [](auto& b) { b.option(OptionSpec("l", Kind::list(Kind::list(Kind::text())))); },
         Code::bad_list, "option \"l\" is a list of flags or lists"},
        {"allow-empty on a path",
         [](auto& b) {
             // The native_only scope is needed here: without it the path rule would be broken as
             // well, and the case would no longer have one fault.
             b.option(OptionSpec("p", Kind::path()).in_scope(Scope::native_only).set_allow_empty());
         },
         Code::allow_empty_misuse, "option \"p\" allows empty text but is not a text option"},
        {"condition on text",
         [](auto& b) { b.option(text("a")).option(text("b").unless_given("a")); },
         Code::bad_default_condition,
         "the default condition of option \"b\" needs a list of choices and a declared option"},
        {"condition on an unknown option",
         [](auto& b) {
             // The kind is right this time, a list of choices, so only the undeclared name can be
             // at fault.
             b.option(OptionSpec("l", Kind::list(Kind::choice({"x"}))).unless_given("nope"));
         },
         Code::bad_default_condition,
         "the default condition of option \"l\" needs a list of choices and a declared option"},
        {"condition on itself",
         [](auto& b) {
             // The option named does exist, but a default cannot depend on whether its own option
             // was given.
             b.option(OptionSpec("l", Kind::list(Kind::choice({"x"}))).unless_given("l"));
         },
         Code::bad_default_condition,
         "the default condition of option \"l\" needs a list of choices and a declared option"},
        {"default out of range",
         [](auto& b) { b.option(OptionSpec("fps", Kind::integer(1, 60)).default_value("0")); },
         Code::bad_default, "the default of option \"fps\" does not fit its kind"},
        {"empty default", [](auto& b) { b.option(text("t").default_value("")); }, Code::bad_default,
         "the default of option \"t\" does not fit its kind"},
        {"two positionals", [](auto& b) { b.positional({"file"}).positional({"more"}); },
         Code::bad_positional,
         "positional argument \"more\" is declared twice, or shares a name with an option"},
        {"positional named like an option",
         [](auto& b) { b.option(text("file")).positional({"file"}); }, Code::bad_positional,
         "positional argument \"file\" is declared twice, or shares a name with an option"},
        {"positional named help", [](auto& b) { b.positional({"help"}); }, Code::bad_positional,
         "positional argument \"help\" is declared twice, or shares a name with an option"},
        {"positional with a bad name", [](auto& b) { b.positional({"File"}); },
         Code::bad_positional,
         "positional argument \"File\" is declared twice, or shares a name with an option"},
    };
    for (const auto& c : cases) {
        // A new builder for each case, so no declaration carries over into the next one.
        OptionsBuilder builder("prog");
        c.declare(builder);
        auto built = builder.build();
        // Ends the test at the first case that builds by mistake, as there is no error to read
        // then. Later cases are not run.
        ASSERT_FALSE(built.has_value()) << c.label;
        EXPECT_EQ(built.error().code, c.code) << c.label;
        EXPECT_EQ(built.error().display(), c.message) << c.label;
    }
}

TEST(OptionsBuild, AcceptsTheEdgesOfEachRule) {
    OptionsBuilder b("prog");
    // Digits after the first letter, a single dash and an upper-case short form are all allowed.
    b.option(text("a1-b2").short_form('Z'));
    // The same default is refused in the fault cases; set_allow_empty is what makes it fit.
    b.option(text("empty").set_allow_empty().default_value(""));
    // Both ends are part of the range, so 3 to 3 holds one value, while 5 to 4 above holds none.
    b.option(OptionSpec("n", Kind::integer(3, 3)).default_value("3"));
    b.option(OptionSpec("dirs", Kind::list(Kind::path())).in_scope(Scope::native_only));
    // Meets both needs of a default condition: the option is a list of choices, and a1-b2 is
    // declared in this table.
    b.option(OptionSpec("tags", Kind::list(Kind::choice({"x", "y"})))
                 .unless_given("a1-b2")
                 .default_value("x"));
    b.positional({"file"});
    auto built = b.build();
    ASSERT_TRUE(built.has_value()) << built.error().display();
    // An empty default is stored as an entry, unlike a missing one, which leaves no entry.
    EXPECT_EQ(built->defaults().at("empty"), Value(std::string()));
}

// Both options are faulty: 99 lies above 60, and Bad has a capital. Checking all names before any
// default would report bad_name, so this holds the builder to finishing one option before the
// next.
TEST(OptionsBuild, FirstFaultInDeclarationOrderWins) {
    OptionsBuilder b("prog");
    b.option(OptionSpec("fps", Kind::integer(1, 60)).default_value("99"));
    b.option(text("Bad"));
    auto built = b.build();
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().code, Code::bad_default);
}

}  // namespace
}  // namespace velorin::cli
