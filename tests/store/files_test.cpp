/*
 * Pins down how the files functions treat the disk, using real files in a temporary folder. A
 * write goes through a temporary name, the target plus .tmp, so the tests look both at the
 * target's bytes and at whether that name is gone. Reads give raw bytes or text checked as UTF-8,
 * and refuse what is not a regular file. Failures come back as values, so a test checks the result
 * first and then what is left on disk.
 */
#include "store/files.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <vector>

#include "support/temp_dir.hpp"

namespace velorin {
namespace {

using testing::get;
using testing::put;
using testing::TempDir;

TEST(Files, WriteCreatesFoldersAndLeavesNoTemporaryFile) {
    TempDir dir;
    auto target = dir / "a/b/c.cfg";
    ASSERT_TRUE(files::write(target, std::string_view("one\n")));
    EXPECT_EQ(get(target), "one\n");
    // The first write had to make a and a/b; this one finds the file there and must replace its
    // content, not add to it.
    ASSERT_TRUE(files::write(target, std::string_view("two\n")));
    EXPECT_EQ(get(target), "two\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "a/b/c.cfg.tmp"));
}

TEST(Files, WriteReplacesAStrayTemporaryFile) {
    TempDir dir;
    // Stands for a write that was cut off. The leftover must neither block the next write nor leak
    // its bytes into the result.
    put(dir / "scores.cfg.tmp", "half a fi");
    ASSERT_TRUE(files::write(dir / "scores.cfg", std::string_view("1 x\n")));
    EXPECT_EQ(get(dir / "scores.cfg"), "1 x\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "scores.cfg.tmp"));
}

TEST(Files, WriteNeverFollowsALinkLeftAtTheTemporaryName) {
    TempDir dir;
    put(dir / "outside.txt", "keep");
    // If the write opened the temporary name through this link, the new bytes would land in
    // outside.txt. If it renamed the link into place, settings.cfg would end up as a link, which
    // the last check rules out.
    std::filesystem::create_symlink(dir / "outside.txt", dir / "settings.cfg.tmp");
    ASSERT_TRUE(files::write(dir / "settings.cfg", std::string_view("volume 0.500\n")));
    EXPECT_EQ(get(dir / "outside.txt"), "keep");
    EXPECT_EQ(get(dir / "settings.cfg"), "volume 0.500\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "settings.cfg"));
}

TEST(Files, FailedWriteKeepsTheOldFileAndCleansUp) {
    TempDir dir;
    // A folder where the file should go: the rename cannot replace it.
    std::filesystem::create_directories(dir / "settings.cfg/inner");
    auto written = files::write(dir / "settings.cfg", std::string_view("x"));
    ASSERT_FALSE(written);
    // The message has to name the file, since the caller may show nothing else.
    EXPECT_NE(written.error().display().find("settings.cfg"), std::string::npos)
        << written.error().display();
    EXPECT_TRUE(files::is_dir(dir / "settings.cfg/inner"));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg.tmp"));

    // A parent that is a file: nothing can be created below it.
    put(dir / "plain", "keep");
    // The missing folder cannot be made here because plain is a file, so the write fails before
    // there is a target at all.
    EXPECT_FALSE(files::write(dir / "plain/child.cfg", std::string_view("x")));
    EXPECT_EQ(get(dir / "plain"), "keep");
}

TEST(Files, WriteIsOnlyForRegularFilesAndNewNames) {
    TempDir dir;
    // A rename onto a FIFO would succeed and quietly turn it into a regular file, so the write has
    // to look at the target's type and refuse.
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.wav");
    std::filesystem::create_symlink(dir / "pipe.wav", dir / "link.wav");
    // A character device of its own (root only): the node a write to
    // /dev/null would replace.
    const bool device = ::mknod((dir / "null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string name;
        std::string error;
        std::filesystem::file_type type;  // what must still be there
    };
    // Binding a Unix socket to a path is what creates a socket node on disk.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir / "socket.wav").string();
    // sun_path is a small fixed array, so a long temporary folder name means no socket case
    // instead of an overrun. The path must be strictly shorter than the array, which leaves a zero
    // byte from the cleared address at its end. The comma operator copies the path before bind
    // reads it.
    const bool socket =
        listener >= 0 && socket_path.size() < sizeof address.sun_path &&
        (std::copy(socket_path.begin(), socket_path.end(), address.sun_path),
         ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    std::vector<Case> cases = {
        {"pipe.wav", "a FIFO, not a regular file", std::filesystem::file_type::fifo},
        {"folder.wav", "Is a directory", std::filesystem::file_type::directory},
    };
    // Making a device node needs privileges, so this case is added only where mknod worked; the
    // same goes for the socket below.
    if (device)
        cases.push_back(
            {"null.wav", "a device, not a regular file", std::filesystem::file_type::character});
    if (socket)
        cases.push_back(
            {"socket.wav", "a socket, not a regular file", std::filesystem::file_type::socket});
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        auto written = files::write(path, std::string_view("RIFF"));
        ASSERT_FALSE(written) << c.name;
        EXPECT_EQ(written.error().display(), "cannot write " + path.string() + ": " + c.error);
        // symlink_status looks at the node without opening it, so the check cannot block on the
        // FIFO.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / (c.name + ".tmp"))) << c.name;
    }
    // Closing the descriptor does not remove the socket's node from the folder.
    if (listener >= 0) ::close(listener);
    // A link is replaced whatever it points to, never written through: one to
    // a FIFO leaves the FIFO as it is.
    ASSERT_TRUE(files::write(dir / "link.wav", std::string_view("new")));
    EXPECT_EQ(get(dir / "link.wav"), "new");
    EXPECT_EQ(std::filesystem::symlink_status(dir / "pipe.wav").type(),
              std::filesystem::file_type::fifo);
    // A link to a regular file is replaced by the new file; its target stays.
    put(dir / "target.wav", "old");
    std::filesystem::create_symlink(dir / "target.wav", dir / "to-file.wav");
    ASSERT_TRUE(files::write(dir / "to-file.wav", std::string_view("new")));
    EXPECT_EQ(get(dir / "target.wav"), "old");
    EXPECT_EQ(get(dir / "to-file.wav"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "to-file.wav"));
}

TEST(Files, WriteKeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    put(dir / "f", "old");
    ::chmod((dir / "f").c_str(), 0600);
    // The replacement is a new file that would get default permissions, so the old file's mode has
    // to be carried over. Otherwise a private file would become readable to others after its first
    // save.
    ASSERT_TRUE(files::write(dir / "f", std::string_view("new")));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
    // The mask drops the file type bits: 0100600 & 0777 is 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Files, ReadGivesBytesAndTextChecksUtf8) {
    TempDir dir;
    // The length is given because a string built from the bare literal would stop at the zero
    // byte. The byte 0xff occurs nowhere in UTF-8, so the same file reads as bytes but not as
    // text.
    put(dir / "bin", std::string("a\0\xff", 3));
    auto bytes = files::read(dir / "bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 3u);
    EXPECT_FALSE(files::read_to_string(dir / "bin"));

    put(dir / "text", "caf\xc3\xa9\r\n");
    // The carriage return comes back too: reading text does not change line ends.
    EXPECT_EQ(files::read_to_string(dir / "text").value_or("?"), "caf\xc3\xa9\r\n");

    auto missing = files::read(dir / "missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().display().find("missing"), std::string::npos);
    EXPECT_FALSE(files::read(dir.path()));  // a folder is not a file
}

TEST(Files, ReadRefusesAFifoWithoutWaitingForAWriter) {
    // Opening a FIFO for reading blocks until someone writes to it; a saved
    // file replaced by one must read as unreadable at once.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "settings.cfg").c_str(), 0600), 0);
    auto read = files::read(dir / "settings.cfg");
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().display().find("not a regular file"), std::string::npos)
        << read.error().display();
    // A character device delivers zero bytes without an end, so it has to be refused by type
    // before reading.
    EXPECT_FALSE(files::read("/dev/zero"));  // would never end
}

TEST(Files, CopyIsAnAtomicWriteOfTheSource) {
    TempDir dir;
    put(dir / "song.track", "# Song\n");
    // The target's folders are made on the way, as for a write.
    ASSERT_TRUE(files::copy(dir / "song.track", dir / "save/songs/song.track"));
    EXPECT_EQ(get(dir / "save/songs/song.track"), "# Song\n");
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(files::copy(dir / "none.track", dir / "save/songs/none.track"));
    EXPECT_FALSE(std::filesystem::exists(dir / "save/songs/none.track"));
}

TEST(Files, RemoveAndList) {
    TempDir dir;
    put(dir / "b", "");
    put(dir / "a", "");
    put(dir / "sub/deep/x", "");
    // The list is sorted, gives full paths and stays at one level: sub is in it, sub/deep is not.
    EXPECT_EQ(files::list(dir.path()),
              (std::vector<std::filesystem::path>{dir / "a", dir / "b", dir / "sub"}));
    // A folder that does not exist and a path that is a file both give an empty list, not an
    // error.
    EXPECT_TRUE(files::list(dir / "nowhere").empty());
    EXPECT_TRUE(files::list(dir / "a").empty());

    EXPECT_TRUE(files::is_file(dir / "a"));
    EXPECT_FALSE(files::is_dir(dir / "a"));
    EXPECT_TRUE(files::is_dir(dir / "sub"));
    EXPECT_FALSE(files::is_file(dir / "sub"));

    EXPECT_TRUE(files::remove_file(dir / "a"));
    // Removing a file that is already gone fails, unlike remove_dir_all below, which counts a
    // missing folder as done. A folder is refused by remove_file.
    EXPECT_FALSE(files::remove_file(dir / "a"));
    EXPECT_FALSE(files::remove_file(dir / "sub"));
    EXPECT_TRUE(files::remove_dir_all(dir / "sub"));
    EXPECT_TRUE(files::remove_dir_all(dir / "sub"));  // already gone
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::filesystem::path>{dir / "b"}));
}

TEST(Files, RemoveDirAllDoesNotFollowLinks) {
    TempDir dir;
    put(dir / "outside/keep.txt", "keep");
    std::filesystem::create_directories(dir / "cache");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "cache/link");
    // The link itself is deleted with the cache folder, while the folder it points to keeps its
    // content.
    EXPECT_TRUE(files::remove_dir_all(dir / "cache"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cache"));
    EXPECT_EQ(get(dir / "outside/keep.txt"), "keep");
}

TEST(Files, Utf8Check) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The valid rows cover lengths from one to four bytes, up to U+10FFFF as f4 8f bf bf. The
    // overlong c0 af would decode to 0x2f, which fits in one byte; ed a0 80 would be U+D800; f4 90
    // 80 80 would be U+110000, one past the end. In the last row 80 follows no lead byte.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xc3\xa9", true},
        {"\xe2\x80\xa6", true},
        {"\xf0\x9f\x8e\xb9", true},
        {"\xf4\x8f\xbf\xbf", true},
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong
        {"\xe0\x80\xaf", false},      // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xff", false},
        {"a\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::is_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace velorin
