// The atomic write must reach the disk in the right order: the temporary
// file's bytes are flushed before the rename, and the folder entry after it.
// This test program defines its own fsync and rename (the executable's symbols
// win over the C library's), logs each call and forwards it to the kernel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "store/files.hpp"
#include "support/temp_dir.hpp"

namespace {

std::vector<std::string> calls;

std::string fd_path(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

extern "C" int fsync(int fd) {
    calls.push_back("fsync " + fd_path(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    calls.push_back(std::string("rename ") + from + " " + to);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace velorin {
namespace {

TEST(DurableWrite, FlushesFileThenRenamesThenFlushesFolder) {
    testing::TempDir dir;
    auto folder = std::filesystem::canonical(dir.path());
    auto target = folder / "settings.cfg";
    calls.clear();
    ASSERT_TRUE(files::write(target, std::string_view("volume 0.500\n")));
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "fsync " + target.string() + ".tmp",
                         "rename " + target.string() + ".tmp " + target.string(),
                         "fsync " + folder.string(),
                     }));
}

}  // namespace
}  // namespace velorin
