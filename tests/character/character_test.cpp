/*
 * Builds small character folders on disk and checks how they are loaded, scanned and looked up.
 * Loading has three outcomes: a character, nothing for a folder that is not one, or an error for a
 * broken file. Scanning loads the folders under a root, with nilo first because its layout serves
 * as the fallback for the others, and turns errors into report lines instead of stopping. Lookup
 * by id then gives an index into the scanned list.
 */
#include "character/character.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velorin {
namespace {

// Sets just two values and leaves the others at their defaults. Finding 0.6 or 0.4 in a loaded
// character shows that this layout was used.
constexpr const char* star_layout = "# Track\ntop_left_x 0.6\n## Strike\ny 0.4\n";

// The picture names match the files that add() writes. The extra text follows directly after the
// Character keys, so a bare key in it belongs to that section, while a theme has to open its own.
std::string character_cfg(std::string_view name, std::string_view extra = "") {
    return fmt::format("# Character\nname {}\nhall hall.png\nportrait face.png\n{}", name, extra);
}

// A fresh characters folder under the build tree for one test.
class CharactersFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(VELORIN_BINARY_DIR) / "test-scratch" / "characters" /
                info->name();
        // Clears what an interrupted earlier run may have left, since TearDown would not have run
        // then. The folder carries the test's name, so tests of this fixture do not share one.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // A character folder with its config and both pictures (the pictures are
    // only checked for existence, never decoded here).
    std::filesystem::path add(std::string_view id, std::string_view cfg) const {
        const std::filesystem::path folder = root_ / id;
        std::filesystem::create_directories(folder);
        write(folder / "character.cfg", cfg);
        write(folder / "hall.png", "");
        write(folder / "face.png", "");
        return folder;
    }
    static void write(const std::filesystem::path& path, std::string_view bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next load reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<Character> scan_reporting() {
        // Copies each line into a string, so the reports do not depend on how long the viewed text
        // lives.
        return scan(root_, [this](std::string_view line) { reports_.emplace_back(line); });
    }

    std::filesystem::path root_;
    std::vector<std::string> reports_;
};

TEST_F(CharactersFolder, LoadsNameThemeAndPicturePaths) {
    const auto folder = add("mira", character_cfg("  Mira  ", "# Theme\nnote_fill ##b89eff\n"));
    write(folder / "layout.cfg", star_layout);
    const auto loaded = Character::load(folder, std::nullopt);
    ASSERT_TRUE(loaded) << loaded.error().display();
    // The result has two layers: the outer one tells an error from success, the inner one whether
    // the folder held a character. Both must be checked before the double dereference.
    ASSERT_TRUE(*loaded);
    const Character& mira = **loaded;
    EXPECT_EQ(mira.id, "mira");
    EXPECT_EQ(mira.name, "Mira");
    EXPECT_EQ(mira.folder, folder);
    EXPECT_EQ(mira.theme.note_fill, (Color{184 / 255.0f, 158 / 255.0f, 1.0f, 1.0f}));
    EXPECT_EQ(mira.layout.top_left.x, 0.6f);
    EXPECT_EQ(mira.layout.strike_y, 0.4f);
    // The picture names of character.cfg replace the layout's.
    EXPECT_EQ(mira.layout.hall, "hall.png");
    EXPECT_EQ(mira.layout.portrait, "face.png");
    EXPECT_EQ(mira.hall_path(), folder / "hall.png");
    EXPECT_EQ(mira.portrait_path(), folder / "face.png");
}

// Each folder lacks one thing a character needs: the config, a picture that is a regular file, or
// readable text. None of these is an error, so scanning can pass over them silently.
TEST_F(CharactersFolder, FoldersThatAreNotCharactersGiveNothing) {
    const auto empty = root_ / "empty";
    std::filesystem::create_directories(empty);
    const auto no_hall = add("no_hall", character_cfg("A"));
    std::filesystem::remove(no_hall / "hall.png");
    const auto no_portrait = add("no_portrait", character_cfg("B"));
    std::filesystem::remove(no_portrait / "face.png");
    const auto hall_is_folder = add("hall_is_folder", character_cfg("C"));
    std::filesystem::remove(hall_is_folder / "hall.png");
    // The name exists again, but as a folder, which must not pass for a picture.
    std::filesystem::create_directories(hall_is_folder / "hall.png");
    // The byte 0xff never occurs in valid UTF-8.
    const auto not_utf8 = add("not_utf8", character_cfg("\xff"));

    for (const auto& folder : {empty, no_hall, no_portrait, hall_is_folder, not_utf8}) {
        const auto loaded = Character::load(folder, std::nullopt);
        ASSERT_TRUE(loaded) << folder << ": " << loaded.error().display();
        EXPECT_FALSE(*loaded) << folder;
    }
}

TEST_F(CharactersFolder, LayoutComesFromItsFileTheFallbackOrTheDefaults) {
    const auto folder = add("plain", character_cfg("Plain"));
    Layout fallback = Layout::defaults();
    fallback.strike_y = 0.5f;
    // This name must not survive: the fallback gives the track, while the hall picture comes from
    // the character's own config.
    fallback.hall = "other.png";

    const auto with_fallback = Character::load(folder, fallback);
    ASSERT_TRUE(with_fallback && *with_fallback);
    EXPECT_EQ((*with_fallback)->layout.strike_y, 0.5f);
    EXPECT_EQ((*with_fallback)->layout.hall, "hall.png");

    const auto without = Character::load(folder, std::nullopt);
    ASSERT_TRUE(without && *without);
    // Only the portrait is changed here, so the comparison also requires the default hall name to
    // be hall.png, the one in the config.
    Layout expected = Layout::defaults();
    expected.portrait = "face.png";
    EXPECT_EQ((*without)->layout, expected);

    // A layout file of its own wins over the fallback.
    write(folder / "layout.cfg", star_layout);
    EXPECT_EQ(Character::load(folder, fallback).value()->layout.strike_y, 0.4f);
}

TEST_F(CharactersFolder, NamedLayoutMustExistAndBadFilesAreErrors) {
    const auto named = add("named", character_cfg("N", "layout stage.cfg\n"));
    // A fallback is passed on purpose: it must not stand in for a layout that the config names but
    // the folder lacks.
    const auto missing = Character::load(named, Layout::defaults());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(),
              (named / "stage.cfg").string() + ": No such file or directory");

    write(named / "stage.cfg", star_layout);
    EXPECT_EQ(Character::load(named, std::nullopt).value()->layout.top_left.x, 0.6f);

    const auto bad_layout = add("bad_layout", character_cfg("L"));
    // Moves the top of the track alone, so it is checked against the default bottom and found not
    // to lie above it.
    write(bad_layout / "layout.cfg", "# Track\ntop_left_y 0.5\n");
    EXPECT_EQ(Character::load(bad_layout, std::nullopt).error().display(),
              (bad_layout / "layout.cfg").string() + ": track bottom must lie below its top");

    // A bad character.cfg is reported even when its pictures are missing.
    const auto bad_cfg = root_ / "bad_cfg";
    std::filesystem::create_directories(bad_cfg);
    // There are no pictures in this folder, which alone would give nothing. The error shows that
    // the config is parsed before the pictures are looked for.
    write(bad_cfg / "character.cfg", "# Character\nname    \n");
    EXPECT_EQ(Character::load(bad_cfg, std::nullopt).error().display(),
              (bad_cfg / "character.cfg").string() + ": missing key Character:name");

    // A character.cfg over its size limit is reported, not taken for a missing one.
    std::filesystem::resize_file(bad_cfg / "character.cfg", std::uintmax_t{40} << 30);
    // The file now claims 40 GiB against a limit of 1 MiB. It must be an error, because an empty
    // result would make the character vanish from a scan without a word.
    EXPECT_EQ(Character::load(bad_cfg, std::nullopt).error().display(),
              (bad_cfg / "character.cfg").string() + ": larger than its limit of 1 MiB");
}

TEST_F(CharactersFolder, ScanPutsNiloFirstThenSortedAndLendsItsLayout) {
    // Created out of order, so the sorted result cannot come from the order of creation.
    add("b", character_cfg("Bea"));
    add("a", character_cfg("Ada"));
    const auto nilo = add("nilo", character_cfg("Nilo"));
    write(nilo / "layout.cfg", star_layout);
    write(root_ / "stray.txt", "not a folder");

    const std::vector<Character> characters = scan_reporting();
    ASSERT_EQ(characters.size(), 3u);
    EXPECT_EQ(characters[0].id, "nilo");
    EXPECT_EQ(characters[1].id, "a");
    EXPECT_EQ(characters[2].id, "b");
    // Neither Ada nor Bea has a layout file, so 0.4 and 0.6 can only have come from nilo.
    EXPECT_EQ(characters[1].layout.strike_y, 0.4f);
    EXPECT_EQ(characters[2].layout.top_left.x, 0.6f);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(CharactersFolder, ScanReportsAndSkipsBrokenCharacters) {
    // The bad colour makes nilo itself fail to load, so there is no layout to lend.
    const auto nilo = add("nilo", character_cfg("Nilo", "# Theme\nspark 12345\n"));
    const auto broken = add("broken", character_cfg("Broken"));
    // Puts the strike line above the top of the default track.
    write(broken / "layout.cfg", "# Track\n## Strike\ny 0.02\n");
    add("fine", character_cfg("Fine"));
    std::filesystem::create_directories(root_ / "empty");

    const std::vector<Character> characters = scan_reporting();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].id, "fine");
    // With nilo broken, the fallback is the default layout, and the portrait name still comes from
    // the config.
    EXPECT_EQ(characters[0].layout, (Layout{.portrait = "face.png"}));
    // Nilo is reported first and by its id, the other by its folder path. The empty folder adds no
    // line, since it is not a broken character.
    const std::vector<std::string> expected = {
        "Skipping character nilo: " + (nilo / "character.cfg").string() +
            ": line 6: Theme:spark: not a hex color: 12345",
        "Skipping character " + broken.string() + ": " + (broken / "layout.cfg").string() +
            ": strike line must lie below the top of the track",
    };
    EXPECT_EQ(reports_, expected);
}

TEST_F(CharactersFolder, ScanOfAnEmptyOrMissingFolderIsEmpty) {
    EXPECT_TRUE(scan_reporting().empty());
    // The callback fails the test if called, so a missing root must be silent as well as empty.
    EXPECT_TRUE(scan(root_ / "missing", [](std::string_view) { FAIL(); }).empty());
}

TEST(CharacterFind, ExactIdThenNiloThenZero) {
    // The placeholder's id is nilo, so all three ids are overwritten before the first lookup.
    std::vector<Character> characters(3, Character::placeholder());
    characters[0].id = "a";
    characters[1].id = "nilo";
    characters[2].id = "b";
    EXPECT_EQ(find(characters, "b"), 2u);
    EXPECT_EQ(find(characters, "unknown"), 1u);
    // With no nilo left in the list, an unknown id falls through to index 0.
    characters[1].id = "c";
    EXPECT_EQ(find(characters, "unknown"), 0u);
    // An empty list gives 0 too, which is then no valid index, so a caller must know that the list
    // has entries before using the result.
    EXPECT_EQ(find({}, "a"), 0u);
    characters[2].id = "a";
    EXPECT_EQ(find(characters, "a"), 0u);  // the first of equal ids
}

TEST(CharacterPlaceholder, IsNiloWithTheDefaults) {
    const Character placeholder = Character::placeholder();
    EXPECT_EQ(placeholder.id, "nilo");
    EXPECT_EQ(placeholder.name, "Nilo");
    // No folder stands behind the placeholder, so its picture paths lead to no character folder.
    EXPECT_TRUE(placeholder.folder.empty());
    EXPECT_EQ(placeholder.layout, Layout::defaults());
    EXPECT_EQ(placeholder.theme, Theme{});
}

TEST(CharacterFixtures, ScanFindsNiloThenAriaWhoBorrowsNilosTrack) {
    // The path is relative, so the test must run from the folder that contains tests.
    const std::vector<Character> characters = scan("tests/fixtures/characters");
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].name, "Nilo");
    EXPECT_EQ(characters[1].name, "Aria");
    EXPECT_EQ(characters[1].layout.strike_y, 0.38f);
    EXPECT_EQ(characters[1].layout.top_left, characters[0].layout.top_left);
    EXPECT_EQ(characters[1].theme.note_fill, (Color{0x78 / 255.0f, 0xb4 / 255.0f, 1.0f, 1.0f}));
    // The track is borrowed but the theme is not: a colour Aria leaves out is expected at its
    // default.
    EXPECT_EQ(characters[1].theme.note_glow, Theme{}.note_glow);
    EXPECT_EQ(characters[1].hall_path(),
              std::filesystem::path("tests/fixtures/characters/aria/hall.png"));
}

}  // namespace
}  // namespace velorin
