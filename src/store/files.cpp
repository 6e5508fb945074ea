#include "store/files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "io/descriptor.hpp"
#include "io/propagate.hpp"
#include "io/read_file.hpp"

namespace velorin::files {
namespace {

namespace fs = std::filesystem;

std::string reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

StoreError failure(std::string_view what, const fs::path& path, int error) {
    return StoreError{fmt::format("{} {}: {}", what, path.string(), reason(error))};
}

using io::Descriptor;

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int fsync_retrying(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Writes every byte; returns 0 or the errno of the failure.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Flushes the folder's entry list so a finished rename survives a power loss.
// File systems that cannot sync folders report EINVAL; that is not a failure.
[[nodiscard]] std::expected<void, StoreError> sync_dir(const fs::path& dir) {
    fs::path target = dir.empty() ? fs::path(".") : dir;
    Descriptor fd(open_retrying(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return {};  // the file is in place; nothing more can be done
    int error = fsync_retrying(fd.get());
    if (error != 0 && error != EINVAL && error != ENOTSUP && error != EROFS) {
        return std::unexpected(failure("cannot sync folder", target, error));
    }
    return {};
}

[[nodiscard]] std::expected<void, StoreError> check_target(const fs::path& path) {
    if (auto refused = refused_output(path))
        return std::unexpected(
            StoreError{fmt::format("cannot write {}: {}", path.string(), *refused)});
    return {};
}

[[nodiscard]] std::expected<void, StoreError> write_bytes(const fs::path& path,
                                                          const std::uint8_t* data,
                                                          std::size_t size) {
    if (auto target = check_target(path); !target) return target;
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);

    fs::path temporary = path;
    temporary += ".tmp";
    // A stray temporary file from an interrupted save is replaced, never
    // written through: a link left there must not redirect the bytes.
    ::unlink(temporary.c_str());
    Descriptor fd(open_retrying(temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return std::unexpected(failure("cannot create", temporary, errno));

    // A replaced file keeps its permissions (a replaced link gets the default ones).
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        (void)::fchmod(fd.get(), existing.st_mode & 07777);
    }

    auto abandon = [&](StoreError error) -> std::expected<void, StoreError> {
        if (fd.valid()) fd.close();
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(error));
    };
    if (int error = write_all(fd.get(), data, size); error != 0) {
        return abandon(failure("cannot write", temporary, error));
    }
    if (int error = fsync_retrying(fd.get()); error != 0) {
        return abandon(failure("cannot flush", temporary, error));
    }
    if (int error = fd.close(); error != 0) {
        return abandon(failure("cannot write", temporary, error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return std::unexpected(StoreError{fmt::format(
            "cannot rename {} to {}: {}", temporary.string(), path.string(), reason(error))});
    }
    return sync_dir(path.parent_path());
}

}  // namespace

// Only a regular file, a link or a new name is written: a rename would put a
// file in place of a device node, and opening a FIFO waits for a reader. A
// link is replaced by the rename, never followed, whatever it points to.
std::optional<std::string> refused_output(const fs::path& path) {
    struct stat existing {};
    // A new name; anything else shows up when the temporary file is made.
    if (::lstat(path.c_str(), &existing) != 0) return std::nullopt;
    if (S_ISREG(existing.st_mode) || S_ISLNK(existing.st_mode)) return std::nullopt;
    if (S_ISDIR(existing.st_mode)) return reason(EISDIR);
    if (S_ISFIFO(existing.st_mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(existing.st_mode)) return "a socket, not a regular file";
    return "a device, not a regular file";
}

[[nodiscard]] std::expected<Bytes, StoreError> read(const fs::path& path) {
    // A FIFO or a device in place of a saved file must not hang or flood the game.
    auto bytes = io::read_file<Bytes>(path, max_read_bytes);
    if (!bytes)
        return std::unexpected(
            StoreError{fmt::format("cannot read {}: {}", path.string(), bytes.error().reason())});
    return std::move(*bytes);
}

[[nodiscard]] std::expected<std::string, StoreError> read_to_string(const fs::path& path) {
    VELORIN_TRY(bytes, read(path));
    std::string text(bytes->begin(), bytes->end());
    if (!is_utf8(text))
        return std::unexpected(StoreError{fmt::format("{} is not valid UTF-8", path.string())});
    return text;
}

[[nodiscard]] std::expected<void, StoreError> write(const fs::path& path, std::string_view bytes) {
    return write_bytes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

[[nodiscard]] std::expected<void, StoreError> write(const fs::path& path, const Bytes& bytes) {
    return write_bytes(path, bytes.data(), bytes.size());
}

[[nodiscard]] std::expected<void, StoreError> copy(const fs::path& from, const fs::path& to) {
    VELORIN_TRY(bytes, read(from));
    return write(to, *bytes);
}

[[nodiscard]] std::expected<void, StoreError> remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(failure("cannot remove", path, errno));
    return {};
}

[[nodiscard]] std::expected<void, StoreError> remove_dir_all(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        return std::unexpected(
            StoreError{fmt::format("cannot remove {}: {}", path.string(), error.message())});
    return {};
}

std::vector<fs::path> list(const fs::path& dir) {
    std::vector<fs::path> entries;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) return entries;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool is_dir(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool is_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;   // overlong
            if (b == 0xED) high = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;   // overlong
            if (b == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (n - i < length) return false;
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < 0x80 || c > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace velorin::files
