#include "io/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "io/descriptor.hpp"

namespace velorin::io {
namespace {

// Bytes asked of each read past the size the file reported.
constexpr std::size_t kReadBlock = 1 << 16;

using io::Descriptor;

std::unexpected<ReadError> failure(int code) {
    return std::unexpected(ReadError{ReadError::Kind::system, code});
}
std::unexpected<ReadError> failure(ReadError::Kind kind, std::size_t limit = 0) {
    return std::unexpected(ReadError{kind, 0, limit});
}

}  // namespace

std::string ReadError::reason() const {
    switch (kind) {
        case Kind::system:
            return std::error_code(code, std::generic_category()).message();
        case Kind::not_regular:
            return "not a regular file";
        case Kind::too_large:
            return "larger than its limit of " + size_text(limit);
    }
    return {};
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    if (bytes >= kib * kib && bytes % (kib * kib) == 0)
        return std::to_string(bytes / kib / kib) + " MiB";
    if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

template <class Bytes>
[[nodiscard]] std::expected<Bytes, ReadError> read_file(const std::filesystem::path& path,
                                                        std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; O_NOCTTY: a terminal never becomes ours.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(errno);
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return failure(errno);
    if (S_ISDIR(info.st_mode)) return failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return failure(ReadError::Kind::not_regular);
    const auto reported = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    if (reported > max_bytes) return failure(ReadError::Kind::too_large, max_bytes);

    Bytes bytes;
    // The reported size plus one block, so a file that does not grow while it
    // is read takes one read and one empty read at the end.
    std::size_t wanted = static_cast<std::size_t>(reported) + kReadBlock;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + wanted);
        const ssize_t got = ::read(file.get(), bytes.data() + used, wanted);
        if (got < 0) {
            const int error = errno;
            bytes.resize(used);
            if (error == EINTR) continue;
            return failure(error);
        }
        bytes.resize(used + static_cast<std::size_t>(got));
        if (bytes.size() > max_bytes) return failure(ReadError::Kind::too_large, max_bytes);
        if (got == 0) break;
        wanted = kReadBlock;
    }
    return bytes;
}

template std::expected<std::string, ReadError> read_file(const std::filesystem::path&, std::size_t);
template std::expected<std::vector<std::uint8_t>, ReadError> read_file(const std::filesystem::path&,
                                                                       std::size_t);

}  // namespace velorin::io
