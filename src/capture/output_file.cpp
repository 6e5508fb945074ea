/*
 * Writes a file under a temporary name and moves it to its real one at the end. Appended bytes
 * gather in a buffer that is written out when the next piece does not fit, while overwriting,
 * syncing and committing act on the descriptor directly, so the caller flushes before them. An
 * open descriptor marks the file as unfinished: as long as there is one, destroying the object
 * removes the temporary file, and once it is gone the operations fail with the system's
 * bad-descriptor text.
 */
#include "capture/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "store/files.hpp"

namespace velorin::capture {
namespace {

std::string reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Call this right after the failing system call, before another one can change `errno`.
std::unexpected<CaptureError> system_failure() {
    return std::unexpected(CaptureError{reason(errno)});
}

// Appends to the whole name, so "clip.mp4" gives "clip.mp4.tmp". Staying in the same folder lets
// the final rename work without copying.
std::filesystem::path temporary_for(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

[[nodiscard]] std::expected<void, CaptureError> write_all(int fd, const std::uint8_t* data,
                                                          std::size_t size) {
    // The system may take only part of the bytes; the loop goes on from where it stopped and
    // repeats a call that a signal interrupted.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_failure();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace

std::expected<OutputFile, CaptureError> OutputFile::create(const std::filesystem::path& path) {
    // The final name is checked before anything is written, and again before
    // the rename: a FIFO, device, socket or folder there is refused.
    if (auto refused = files::refused_output(path))
        return std::unexpected(CaptureError{std::move(*refused)});
    std::filesystem::path temporary = temporary_for(path);
    // A stray temporary file is replaced, never written through a link; the
    // new one is made afresh, so no FIFO put there meanwhile is ever opened.
    ::unlink(temporary.c_str());
    int fd;
    do {
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return system_failure();
    return OutputFile(fd, path, std::move(temporary));
}

OutputFile::OutputFile(int fd, std::filesystem::path path, std::filesystem::path temporary)
    : fd_(fd), path_(std::move(path)), temporary_(std::move(temporary)) {
    buffer_.reserve(output_buffer_bytes);
}

// The source gives up its descriptor, so its destructor neither closes the file nor removes the
// temporary name now owned here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is given up first, or its descriptor and temporary file would be
        // left behind.
        abandon();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        buffer_ = std::move(other.buffer_);
        position_ = other.position_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    abandon();
}

void OutputFile::abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

std::expected<void, CaptureError> OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return std::unexpected(CaptureError{reason(EBADF)});
    position_ += bytes.size();
    // With 8,000 bytes waiting, 300 more would pass 8,192: the 8,000 are written out and the 300
    // start the next buffer. A piece of 8,192 bytes or more skips the buffer, after the flush that
    // keeps the order.
    if (buffer_.size() + bytes.size() <= output_buffer_bytes) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return {};
    }
    if (auto flushed = flush(); !flushed) return flushed;
    if (bytes.size() >= output_buffer_bytes) return write_all(fd_, bytes.data(), bytes.size());
    buffer_.assign(bytes.begin(), bytes.end());
    return {};
}

std::expected<void, CaptureError> OutputFile::flush() {
    if (fd_ < 0) return std::unexpected(CaptureError{reason(EBADF)});
    auto written = write_all(fd_, buffer_.data(), buffer_.size());
    // Emptied even after a failure, so the same bytes are not sent twice.
    buffer_.clear();
    return written;
}

std::expected<void, CaptureError> OutputFile::write_at(std::uint64_t offset,
                                                       std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return std::unexpected(CaptureError{reason(EBADF)});
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Writes at a given offset without moving the descriptor's own position, so later appends
        // still go to the end.
        const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_failure();
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

// Covers only what was handed to the system; bytes still in the buffer are not flushed here.
std::expected<void, CaptureError> OutputFile::sync() {
    if (fd_ < 0) return std::unexpected(CaptureError{reason(EBADF)});
    int result;
    do {
        result = ::fsync(fd_);
    } while (result < 0 && errno == EINTR);
    if (result != 0) return system_failure();
    return {};
}

std::expected<void, CaptureError> OutputFile::commit() {
    if (fd_ < 0) return std::unexpected(CaptureError{reason(EBADF)});
    // close reports a delayed write error of some file systems.
    const int closed = ::close(fd_);
    // From here on the destructor does nothing, so each failure below has to remove the temporary
    // file itself.
    fd_ = -1;
    if (closed != 0) {
        // Kept aside because the unlink may overwrite `errno`.
        const int error = errno;
        ::unlink(temporary_.c_str());
        return std::unexpected(CaptureError{reason(error)});
    }
    if (auto refused = files::refused_output(path_)) {
        ::unlink(temporary_.c_str());
        return std::unexpected(CaptureError{std::move(*refused)});
    }
    // The rename swaps the name in one step: others see the earlier file or the whole new one, not
    // a partly written clip.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        return std::unexpected(CaptureError{reason(error)});
    }
    return {};
}

}  // namespace velorin::capture
