// Import declarations and import paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/import_path.hpp"
#include "document/imports_section.hpp"

namespace velorin {
namespace {

// A preamble line counts only if it starts in the first column with '@import' and a space; a
// leading space, a tab or no gap gives no import and no error. After the path, unknown words are
// dropped and a second 'as' overrides the first, so 'as X as Y' yields Y.
TEST(ImportLine, PreambleLinesAreLenient) {
    struct Case {
        const char* line;
        std::optional<Import> expected;
    };
    const Case cases[] = {
        {"@import std:drums", Import{"std:drums", std::nullopt, false}},
        {"@import  bank.track as Drums refresh", Import{"bank.track", "Drums", true}},
        {"@import a.track as X as Y", Import{"a.track", "Y", false}},
        {"@import a.track whatever words", Import{"a.track", std::nullopt, false}},
        {"@import ", std::nullopt},
        {" @import a.track", std::nullopt},
        {"@importa.track", std::nullopt},
        {"@import\ta.track", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> preamble{c.line};
        const auto imports = parse_imports(preamble);
        if (c.expected) {
            // Stops the test before imports[0] could read from an empty vector.
            ASSERT_EQ(imports.size(), 1u) << c.line;
            EXPECT_EQ(imports[0], *c.expected) << c.line;
        } else {
            EXPECT_TRUE(imports.empty()) << c.line;
        }
    }
    // Lines that are not imports are passed over wherever they stand, and the imports keep their
    // order.
    const std::vector<std::string> preamble{"", "@import one", "tempo 1", "@import two as T"};
    EXPECT_EQ(parse_imports(preamble),
              (std::vector<Import>{{"one", std::nullopt, false}, {"two", "T", false}}));
}

TEST(ImportLine, SectionLinesAreStrict) {
    // A blank line is a success that holds no import, so there are two levels to check: the
    // expected, then the optional inside it.
    EXPECT_EQ(parse_section_line("   ").value(), std::nullopt);
    EXPECT_EQ(parse_section_line("  std:drums as Kit refresh ").value(),
              (Import{"std:drums", "Kit", true}));
    struct Bad {
        const char* line;
        const char* message;
    };
    const Bad cases[] = {
        {"bank.track as", "'as' needs an alias after it in import line 'bank.track as'"},
        {" bank.track fresh ", "unknown token 'fresh' in import line 'bank.track fresh'"},
        {"b as X as Y", "'as' given twice in import line 'b as X as Y'"},
        {"b refresh refresh", "'refresh' given twice in import line 'b refresh refresh'"},
    };
    // The messages quote the line without its outer spaces: ' bank.track fresh ' shows up as
    // 'bank.track fresh'.
    for (const auto& c : cases) {
        auto parsed = parse_section_line(c.line);
        ASSERT_FALSE(parsed.has_value()) << c.line;
        EXPECT_EQ(parsed.error().display(), c.message);
    }
    EXPECT_EQ((ImportsError{ImportsError::Kind::Block, "x", ""}.display()),
              "'# Imports' takes no '## x' block, only 'path [as Alias] [refresh]' lines");
}

// Only a relative path with a base is joined; a scheme, a leading slash or a missing base leaves
// the path as written. The join keeps '..' in place, and the slashes ending a URL base shrink to
// one.
TEST(ImportPath, ResolvesAgainstTheBase) {
    struct Case {
        std::optional<std::string_view> base;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"songs", "std:drums", "std:drums"},
        {"songs", "https://example.org/a.track", "https://example.org/a.track"},
        {"songs", "/abs/a.track", "/abs/a.track"},
        {std::nullopt, "a.track", "a.track"},
        {"songs/sub", "../a.track", "songs/sub/../a.track"},
        {"https://example.org/dir//", "a.track", "https://example.org/dir/a.track"},
        {"songs", "dir/c:d.track", "songs/dir/c:d.track"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_import_path(c.base, c.path), c.expected) << c.path;
    }
    // A colon marks a scheme only when it comes before the first slash, so a drive letter counts
    // as one and 'a/b:c' does not.
    EXPECT_TRUE(has_scheme("C:/x"));
    EXPECT_FALSE(has_scheme("a/b:c"));
    EXPECT_TRUE(is_url("file:///x"));
    EXPECT_EQ(import_base_of("a.track"), std::nullopt);
    EXPECT_EQ(import_base_of("dir/a.track"), "dir");
}

TEST(ImportPath, CacheKeyCanonicalisesExistingFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "import_lines_test";
    // 'sub' has to exist on disk, because the key for 'sub/../a.track' is found by resolving the
    // path there.
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.track") << "";
    const std::string direct = cache_key((dir / "a.track").string());
    EXPECT_EQ(direct, fs::canonical(dir / "a.track").string());
    EXPECT_EQ(cache_key((dir / "sub" / ".." / "a.track").string()), direct);
    // With no file to resolve, the text itself is the key.
    EXPECT_EQ(cache_key("no/such/file.track"), "no/such/file.track");
    EXPECT_EQ(cache_key("std:drums"), "std:drums");
}

}  // namespace
}  // namespace velorin
