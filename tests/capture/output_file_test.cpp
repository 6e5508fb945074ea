#include "capture/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

using velorin::testing::get;
using velorin::testing::put;
using velorin::testing::TempDir;

const std::uint8_t bytes[] = {'c', 'l', 'i', 'p'};

// A clip's final name follows the rule of every output: a FIFO (never
// opened, so nothing hangs), a device, a socket or a folder there is refused
// with the reason, and stays as it was; a file or a link is replaced.
TEST(OutputFile, RefusesWhatIsNoFileAtTheFinalName) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.mp4").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder.mp4");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir / "socket.mp4").string();
    const bool socket =
        listener >= 0 && socket_path.size() < sizeof address.sun_path &&
        (std::copy(socket_path.begin(), socket_path.end(), address.sun_path),
         ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    struct Case {
        std::filesystem::path path;
        std::string error;
        std::filesystem::file_type type;
    };
    std::vector<Case> cases = {
        {dir / "pipe.mp4", "a FIFO, not a regular file", std::filesystem::file_type::fifo},
        {dir / "folder.mp4", "Is a directory", std::filesystem::file_type::directory},
        {"/dev/null", "a device, not a regular file", std::filesystem::file_type::character},
    };
    if (socket)
        cases.push_back({dir / "socket.mp4", "a socket, not a regular file",
                         std::filesystem::file_type::socket});
    for (const Case& c : cases) {
        auto file = OutputFile::create(c.path);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error().display(), c.error) << c.path;
        EXPECT_EQ(std::filesystem::symlink_status(c.path).type(), c.type) << c.path;
    }
    if (listener >= 0) ::close(listener);

    // A FIFO that takes the name while the clip is written is refused at the
    // rename, and the temporary file goes.
    auto late = OutputFile::create(dir / "late.mp4");
    ASSERT_TRUE(late);
    ASSERT_TRUE(late->write(bytes));
    ASSERT_TRUE(late->flush());
    ASSERT_EQ(::mkfifo((dir / "late.mp4").c_str(), 0600), 0);
    const auto committed = late->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().display(), "a FIFO, not a regular file");
    EXPECT_FALSE(std::filesystem::exists(dir / "late.mp4.tmp"));
}

TEST(OutputFile, ReplacesAFileOrALinkNeverItsTarget) {
    TempDir dir;
    put(dir / "old.mp4", "old");
    put(dir / "target", "target");
    std::filesystem::create_symlink(dir / "target", dir / "link.mp4");
    // A link left at the temporary name is replaced, never written through.
    std::filesystem::create_symlink(dir / "target", dir / "old.mp4.tmp");
    for (const char* name : {"old.mp4", "link.mp4"}) {
        auto file = OutputFile::create(dir / name);
        ASSERT_TRUE(file) << file.error().display();
        ASSERT_TRUE(file->write(bytes));
        ASSERT_TRUE(file->flush());
        ASSERT_TRUE(file->commit());
        EXPECT_EQ(get(dir / name), "clip") << name;
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
    }
    EXPECT_EQ(get(dir / "target"), "target");
}

}  // namespace
}  // namespace velorin::capture
