/*
 * Checks that escape_controls turns control characters and bytes that are not UTF-8 into visible
 * escapes, and that unescape_controls restores the original bytes.
 */
#include "io/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velorin::io {
namespace {

struct Case {
    std::string_view name;
    std::string text;
    std::string escaped;
};

// The row that starts with a NUL byte gives its length, 3, because a plain literal would end
// there.
const Case cases[] = {
    {"plain text stays", "Für Elise (live).track", "Für Elise (live).track"},
    {"a tab would add a field", "a\tb", "a\\tb"},
    {"a line break would split a row", "a\nb", "a\\nb"},
    {"a carriage return would overwrite the line", "a\rb", "a\\rb"},
    {"an escape sequence would recolour the terminal", "\x1b[31mred", "\\x1b[31mred"},
    {"a backslash is doubled so escapes read back", "a\\nb", "a\\\\nb"},
    {"other controls and DEL", std::string("\0\x07\x7f", 3), "\\x00\\x07\\x7f"},
    {"a C1 control (CSI) is escaped",
     "a\xc2\x9b"
     "31m",
     "a\\xc2\\x9b31m"},
    {"a byte that is not UTF-8", "caf\xe9", "caf\\xe9"},
    {"a cut-off sequence", "\xe2\x82", "\\xe2\\x82"},
    {"a non-breaking space is text",
     "a\xc2\xa0"
     "b",
     "a\xc2\xa0"
     "b"},
};

TEST(EscapeControls, WritesEveryControlAsAnEscape) {
    for (const Case& c : cases) {
        EXPECT_EQ(escape_controls(c.text), c.escaped) << c.name;
        // Rows run both ways, so a new row's escaped form must read back to exactly its text.
        EXPECT_EQ(unescape_controls(c.escaped), c.text) << c.name;
    }
}

TEST(UnescapeControls, LeavesUnknownEscapesAsTheyAre) {
    EXPECT_EQ(unescape_controls("a\\qb"), "a\\qb");
    EXPECT_EQ(unescape_controls("a\\x4"), "a\\x4");
    EXPECT_EQ(unescape_controls("a\\xzz"), "a\\xzz");
    EXPECT_EQ(unescape_controls("trailing\\"), "trailing\\");
    // Two hex digits make a byte, here A, but the upper-case X is no known escape.
    EXPECT_EQ(unescape_controls("\\x41\\X"), "A\\X");
}

}  // namespace
}  // namespace velorin::io
