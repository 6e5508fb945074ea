/*
 * Checks what read_source returns for each kind of import name: a built-in bank, a URL and a path
 * on disk. Success is compared with the expected text, and failure mostly with the complete
 * display string, which names the import and then the reason. The disk cases share one scratch
 * folder and run inside a single test, which deletes the folder at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "song/track/format/banks.hpp"
#include "song/track/format/read_source.hpp"
#include "support/temp_dir.hpp"

namespace velorin::track {
namespace {

// The static object is made on the first call, so later calls return the same path.
// FilesAndTheirFailures removes the folder when it finishes, so a further test cannot count on
// finding it there.
std::filesystem::path scratch_dir() {
    static const velorin::testing::TempDir folder;
    return folder.path();
}

TEST(ReadSource, BuiltInBanks) {
    auto drums = read_source("std:drums");
    ASSERT_TRUE(drums.has_value());
    EXPECT_EQ(*drums, std::string(*std_source("std:drums")));
    EXPECT_NE(drums->find("## kick"), std::string::npos);

    auto unknown = read_source("std:bagpipes");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().display(),
              "import 'std:bagpipes': read error: unknown std import (enable the 'std-instruments' "
              "feature)");
}

TEST(ReadSource, UrlsAreRefused) {
    auto url = read_source("https://example.com/song.track");
    ASSERT_FALSE(url.has_value());
    // Checks the kind of error before its text: a URL must fail as a download, not as a file that
    // could not be read.
    ASSERT_NE(url.error().get_if<TrackError::ImportDownload>(), nullptr);
    EXPECT_EQ(url.error().display(),
              "import download 'https://example.com/song.track': the 'online' feature is disabled");
}

TEST(ReadSource, FilesAndTheirFailures) {
    const auto dir = scratch_dir();
    const auto file = dir / "song.track";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file) << "# Sounds\n## a\nsine 1\n";
    auto text = read_source(file.string());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "# Sounds\n## a\nsine 1\n");

    const auto missing = (dir / "missing.track").string();
    auto absent = read_source(missing);
    ASSERT_FALSE(absent.has_value());
    EXPECT_EQ(absent.error().display(),
              "import '" + missing + "': read error: No such file or directory");

    auto folder = read_source(dir.string());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().display(),
              "import '" + dir.string() + "': read error: Is a directory");

    const auto binary = dir / "bad.track";
    // The bytes 0xFF and 0xFE never occur in valid UTF-8.
    std::ofstream(binary) << "sine \xff\xfe 1\n";
    auto bad = read_source(binary.string());
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().display(),
              "import '" + binary.string() + "': read error: not valid UTF-8 text");

    // A sparse file of 40 GB is refused from its size, naming the limit.
    const auto huge = dir / "huge.track";
    std::ofstream(huge) << "# Sounds\n";
    // The cast comes before the shift because 40 << 30 does not fit in a 32-bit int.
    std::filesystem::resize_file(huge, std::uintmax_t{40} << 30);
    auto oversized = read_source(huge.string());
    ASSERT_FALSE(oversized.has_value());
    EXPECT_EQ(oversized.error().display(),
              "import '" + huge.string() + "': read error: larger than its limit of 64 MiB");

    // A NUL byte would cut the name short and open song.track instead.
    const std::string cut = file.string() + std::string(1, '\0') + "x";
    auto nul = read_source(cut);
    ASSERT_FALSE(nul.has_value());
    EXPECT_EQ(nul.error().get_if<TrackError::ImportRead>()->error, "file name contains a NUL byte");

    // A FIFO with no writer must not block the reader.
    const auto fifo = dir / "pipe.track";
    // Without the pipe the next check would see a missing file instead, so a failure here ends the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto piped = read_source(fifo.string());
    ASSERT_FALSE(piped.has_value());
    EXPECT_EQ(piped.error().display(),
              "import '" + fifo.string() + "': read error: not a regular file");

    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velorin::track
