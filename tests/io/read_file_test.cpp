// Reading outside files: only regular files are read, nothing blocks on a
// FIFO or a device, and the size limit holds whatever the file claims.
#include "io/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace velorin::io {
namespace {

namespace fs = std::filesystem;

class ReadFile : public ::testing::Test {
  protected:
    velorin::testing::TempDir temp_;
    fs::path put(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_ = temp_.path();
};

TEST_F(ReadFile, RegularFilesOfAnySizeComeBackWhole) {
    std::string large(300'000, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power-of-two buffer size, so a
    // block that is lost, doubled or swapped changes the content and not only the length.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    // The explicit length 3 keeps the zero byte and the "b" after it; without it the string would
    // end at "a".
    for (const std::string& bytes : {std::string(), std::string("a\0b", 3), large}) {
        const fs::path path = put("file", bytes);
        auto text = read_file<std::string>(path, 1 << 20);
        ASSERT_TRUE(text) << text.error().reason();
        EXPECT_EQ(*text, bytes);
        auto raw = read_file<std::vector<std::uint8_t>>(path, 1 << 20);
        ASSERT_TRUE(raw);
        EXPECT_EQ(std::string(raw->begin(), raw->end()), bytes);
    }
}

TEST_F(ReadFile, EverythingButARegularFileIsRefusedAtOnce) {
    // Nothing ever opens this FIFO for writing, so an ordinary blocking open for reading would
    // hang the test here.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir_ / "socket").string();
    // The strict comparison leaves room for the terminating zero, which copy does not write and
    // which comes from the zeroed address.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(dir_ / "fifo", dir_ / "link-to-fifo");

    struct Case {
        fs::path path;
        ReadError::Kind kind;
        int code;
        std::string reason;
    };
    std::vector<Case> cases = {
        {dir_ / "fifo", ReadError::Kind::not_regular, 0, "not a regular file"},
        {dir_ / "link-to-fifo", ReadError::Kind::not_regular, 0, "not a regular file"},
        {"/dev/zero", ReadError::Kind::not_regular, 0, "not a regular file"},  // would never end
        {dir_ / "socket", ReadError::Kind::system, ENXIO, "No such device or address"},
        {dir_ / "folder", ReadError::Kind::system, EISDIR, "Is a directory"},
        {dir_ / "missing", ReadError::Kind::system, ENOENT, "No such file or directory"},
    };
    // A null device of our own where root may make one (the system's own
    // could have been replaced by a careless write).
    if (::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.push_back({dir_ / "null", ReadError::Kind::not_regular, 0, "not a regular file"});
    }
    for (const auto& c : cases) {
        auto read = read_file<std::string>(c.path, 1 << 20);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().kind, c.kind) << c.path;
        EXPECT_EQ(read.error().code, c.code) << c.path;
        EXPECT_EQ(read.error().reason(), c.reason) << c.path;
    }
    ::close(listener);
}

TEST_F(ReadFile, TheLimitHoldsAtTheByte) {
    const fs::path path = put("file", std::string(100'000, 'x'));
    EXPECT_TRUE(read_file<std::string>(path, 100'000));
    auto over = read_file<std::string>(path, 99'999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, ReadError::Kind::too_large);
    EXPECT_EQ(over.error().reason(), "larger than its limit of 99999 bytes");
    // A file whose size the system does not report is still cut off at the limit.
    auto endless = read_file<std::string>("/proc/self/maps", 16);
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().kind, ReadError::Kind::too_large);
}

// A sparse file of 40 GB is refused from its reported size, before a byte of
// it is held (reading it would end the program with an allocation failure).
TEST_F(ReadFile, AHugeSparseFileIsRefusedBeforeReading) {
    const fs::path path = put("huge", "");
    std::error_code error;
    fs::resize_file(path, std::uintmax_t{40} << 30, error);
    if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
    auto read = read_file<std::string>(path, 1 << 20);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ReadError::Kind::too_large);
    EXPECT_EQ(read.error().reason(), "larger than its limit of 1 MiB");
}

TEST(SizeText, NamesTheLargestWholeUnit) {
    struct Case {
        std::size_t bytes;
        std::string_view text;
    };
    for (const Case& c : {Case{1, "1 byte"}, Case{100, "100 bytes"}, Case{1536, "1536 bytes"},
                          Case{64 << 10, "64 KiB"}, Case{16 << 20, "16 MiB"}}) {
        EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace velorin::io
