/*
 * Checks how the text of a character config becomes a name, picture names, an optional layout name
 * and theme colours. Parsing returns either the whole result or the message of a single problem,
 * so the tests compare complete values and exact messages. Keys count only under their section,
 * and colours that are not given keep their defaults.
 */
#include "character/character_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velorin {
namespace {

// The stray spaces and the doubled # test trimming and colour prefixes. The text ends inside the
// Theme section, so a test that appends a Character key has to open that section again.
constexpr const char* complete =
    "# Character\n"
    "name  Ayla Verne \n"
    "hall hall.png\n"
    "portrait portrait.png\n"
    "# Theme\n"
    "note_fill ##b89eff\n"
    "spark ffffffcc\n";

TEST(CharacterFile, ReadsNamesLayoutAndThemeWithDefaults) {
    const auto file = CharacterFile::parse(complete);
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(file->name, "Ayla Verne");
    EXPECT_EQ(file->hall, "hall.png");
    EXPECT_EQ(file->portrait, "portrait.png");
    EXPECT_EQ(file->layout, std::nullopt);
    // Six digits leave alpha at 1: b8, 9e and ff are 184, 158 and 255. In the next check the
    // eighth and seventh digits, cc, give alpha 204 / 255.
    EXPECT_EQ(file->theme.note_fill, (Color{184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}));
    EXPECT_EQ(file->theme.spark, (Color{1.0f, 1.0f, 1.0f, 204 / 255.0f}));
    // The two colours it does not give keep their defaults.
    EXPECT_EQ(file->theme.note_glow, (Color{0.95f, 0.91f, 1.0f, 1.0f}));
    EXPECT_EQ(file->theme.piano_accent, (Color{0.91f, 0.77f, 0.45f, 1.0f}));
}

TEST(CharacterFile, LayoutKeyIsTrimmedAndEmptyMeansNone) {
    EXPECT_EQ(
        CharacterFile::parse(std::string(complete) + "# Character\nlayout  stage.cfg \n")->layout,
        "stage.cfg");
    // A key without a value counts as not given, rather than as a layout with an empty name.
    EXPECT_EQ(CharacterFile::parse(std::string(complete) + "# Character\nlayout\n")->layout,
              std::nullopt);
}

struct BadCase {
    const char* name;
    std::string text;
    std::string message;
};

TEST(CharacterFile, FirstProblemWins) {
    const BadCase cases[] = {
        {"name of spaces only", "# Character\nname    \nhall h.png\nportrait p.png\n",
         "missing key Character:name"},
        {"no name and no hall: name first", "# Character\nportrait p.png\n",
         "missing key Character:name"},
        {"no hall", "# Character\nname N\nportrait p.png\n", "missing key Character:hall"},
        {"no portrait", "# Character\nname N\nhall h.png\n", "missing key Character:portrait"},
        {"keys without section", "name N\nhall h.png\nportrait p.png\n",
         "missing key Character:name"},
        {"key given twice", std::string(complete) + "# Theme\nnote_fill 000000\n",
         "Multiple values found for key: Theme:note_fill"},
        {"bad spark", "# Character\nname N\nhall h\nportrait p\n# Theme\nspark 12345\n",
         "line 6: Theme:spark: not a hex color: 12345"},
        {"colours in order",
         "# Character\nname N\nhall h\nportrait p\n# Theme\nspark x\n"
         "note_glow y\n",
         "line 7: Theme:note_glow: not a hex color: y"},
        {"a colour far too long",
         "# Character\nname N\nhall h\nportrait p\n# Theme\nspark #" + std::string(10, 'f') + "\n",
         "line 6: Theme:spark: not a hex color: #ffffffffff"},
        {"missing key beats bad colour", "# Character\nname N\n# Theme\nspark x\n",
         "missing key Character:hall"},
        {"line format", "## Deep\nname N\n", "Subheader found without a corresponding header"},
    };
    for (const BadCase& c : cases) {
        const auto file = CharacterFile::parse(c.text);
        // Stops at a text that was wrongly accepted, since there would be no error to read on the
        // next line.
        ASSERT_FALSE(file) << c.name;
        EXPECT_EQ(file.error().display(), c.message) << c.name;
    }
}

}  // namespace
}  // namespace velorin
