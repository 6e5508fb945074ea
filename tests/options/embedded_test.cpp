/*
 * Checks that an option table can travel inside a program file as text between two markers and be
 * read back. In-memory tests scan a stream with begin_offsets and hand an offset to options_after,
 * while tests on temporary files take the whole path through Options::from_executable. The outer
 * layer of a result tells whether reading worked and the inner one whether a table was found.
 */
#include "options/embedded.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "game_table.hpp"
#include "options/options.hpp"
#include "support/temp_dir.hpp"

namespace velorin::cli {
namespace {

using embedded::begin_marker;
using embedded::block_size;
using embedded::end_marker;

std::string carried(std::string_view text) {
    return std::string(begin_marker) + std::string(text) + std::string(end_marker);
}

std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    // One folder serves all calls in the process, so a repeated name replaces the earlier file.
    static const velorin::testing::TempDir folder;
    auto path = folder / name;
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // a reader opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

const std::string small =
    "runspec-declaration 1\nprogram small\n\noption x\nkind flag\nscope both\n";

TEST(OptionsEmbedded, FindsEveryStartMarkerInOrder) {
    std::string bytes = "head" + carried("one") + "middle" + carried("two");
    std::istringstream file(bytes);
    auto offsets = embedded::begin_offsets(file);
    ASSERT_TRUE(offsets.has_value());
    // 4 is the length of "head"; between the two begin markers lie 3 bytes of "one", the end
    // marker and 6 bytes of "middle".
    EXPECT_EQ(*offsets,
              (std::vector<std::uint64_t>{4, 4 + begin_marker.size() + 3 + end_marker.size() + 6}));
}

TEST(OptionsEmbedded, FindsAMarkerSplitAcrossTwoBlocks) {
    // split counts the marker bytes that fall in the first block: one, twelve, then all but the
    // last.
    for (std::size_t split : {std::size_t{1}, std::size_t{12}, begin_marker.size() - 1}) {
        std::string bytes(block_size - split, 'x');
        bytes += carried(small);
        bytes += std::string(100, 'y');
        std::istringstream file(bytes);
        auto offsets = embedded::begin_offsets(file);
        ASSERT_TRUE(offsets.has_value());
        ASSERT_EQ(offsets->size(), 1u) << split;
        EXPECT_EQ((*offsets)[0], block_size - split);
        // Reuses the stream the scan has read, so options_after must cope with the position and
        // state left behind.
        auto table = embedded::options_after(file, (*offsets)[0]);
        ASSERT_TRUE(table.has_value());
        ASSERT_TRUE(table->has_value()) << split;
        EXPECT_EQ((*table)->program(), "small");
    }
}

TEST(OptionsEmbedded, MarkersOnBothSidesOfABlockBoundaryAreEachFoundOnce) {
    std::string bytes(block_size - begin_marker.size(), 'x');
    bytes += begin_marker;  // ends exactly at the boundary
    bytes += begin_marker;  // starts exactly at it
    std::istringstream file(bytes);
    auto offsets = embedded::begin_offsets(file);
    ASSERT_TRUE(offsets.has_value());
    EXPECT_EQ(*offsets, (std::vector<std::uint64_t>{block_size - begin_marker.size(), block_size}));
}

TEST(OptionsEmbedded, SkipsCarriedTextThatIsNoTable) {
    std::string bytes = std::string(begin_marker) + "no end marker follows here";
    std::istringstream unterminated(bytes);
    auto none = embedded::options_after(unterminated, 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    // The byte 0xff cannot occur in UTF-8, so this text is passed over although both markers are
    // present.
    std::string broken = carried("runspec-declaration 1\nabout \xff\n");
    std::istringstream not_utf8(broken);
    auto skipped = embedded::options_after(not_utf8, 0);
    ASSERT_TRUE(skipped.has_value());
    EXPECT_FALSE(skipped->has_value());

    // The first marker carries a broken declaration, the second a table.
    auto path = write_file("two.bin",
                           "\x7f"
                           "ELF" +
                               carried("runspec-declaration 1\nbogus\n") + carried(small));
    // A declaration that fails to parse is not an error here; the search goes on to the next
    // marker.
    auto table = Options::from_executable(path);
    ASSERT_TRUE(table.has_value()) << table.error().display();
    ASSERT_TRUE(table->has_value());
    EXPECT_EQ((*table)->program(), "small");
    std::filesystem::remove(path);
}

TEST(OptionsEmbedded, ProgramFilesWithoutADeclaration) {
    auto path = write_file("plain.bin", std::string(3000, '\0') + "runspec-embedded-begin");
    auto table = Options::from_executable(path);
    ASSERT_TRUE(table.has_value()) << table.error().display();
    EXPECT_FALSE(table->has_value());
    std::filesystem::remove(path);

    // A file that cannot be opened fails in the outer layer, and the message names the path.
    auto missing = Options::from_executable("/nonexistent/velorin-options-missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().display().find("/nonexistent/velorin-options-missing"),
              std::string::npos);
}

TEST(OptionsEmbedded, CarriesTheGameTable) {
    const Options game = testing::game_table();
    auto path =
        write_file("game.bin", std::string(5000, 'z') + carried(game.declaration()) + "tail");
    auto table = Options::from_executable(path);
    ASSERT_TRUE(table.has_value()) << table.error().display();
    ASSERT_TRUE(table->has_value());
    // Compares whole tables, so what declaration() writes must survive the round trip.
    EXPECT_TRUE(**table == game);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace velorin::cli
