#include "app/window_title.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

// A notice names files ("Imported …", "Saved …"): whatever their names hold,
// the title stays one line with no control character in it.
TEST(WindowTitle, NoticesShowControlCharactersAsEscapes) {
    struct Case {
        std::string_view name;
        std::string notice;
        std::string title;
    };
    const Case cases[] = {
        {"a plain notice", "Imported song.track", "Velorin - Imported song.track"},
        {"a line break", "Imported a\nb.track", "Velorin - Imported a\\nb.track"},
        {"a tab and a return", "Imported a\tb\r.track", "Velorin - Imported a\\tb\\r.track"},
        {"an escape sequence", "Imported \x1b[31mred.track",
         "Velorin - Imported \\x1b[31mred.track"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_title({std::nullopt, false, c.notice}), c.title) << c.name;
    }
}

}  // namespace
}  // namespace velorin
