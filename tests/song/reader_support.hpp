#pragma once
// Helpers of the track reader tests: parse a document, or one entry of one
// section, and report the error text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "song/track/format/track_sections.hpp"

namespace velorin::test {

// The display of the parse error, or "" when the text parses.
inline std::string parse_error_of(std::string_view text) {
    auto document = parse_track(text);
    return document ? std::string() : document.error().display();
}

// A document with one entry "## e" under "# {title}" holding `body`; the
// body's first line is line 3 of the file.
inline std::string entry_document(std::string_view title, std::string_view body) {
    return "# " + std::string(title) + "\n## e\n" + std::string(body) + "\n";
}

inline TrackDocument parsed(std::string_view text) {
    auto document = parse_track(text);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().display()) << "\n"
                                      << text;
    return document ? std::move(*document) : TrackDocument{};
}

}  // namespace velorin::test
