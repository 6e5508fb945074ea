#include "song/track/format/read_source.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/text.hpp"
#include "song/banks/banks.hpp"

namespace velorin::track {

namespace {

std::string system_error(int code) { return std::strerror(code); }

std::expected<std::string, ParseError> read_file(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO cannot hang; only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::unexpected(ParseError::import_read(path, system_error(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(ParseError::import_read(path, system_error(errno)));
  if (S_ISDIR(info.st_mode)) return std::unexpected(ParseError::import_read(path, system_error(EISDIR)));
  if (!S_ISREG(info.st_mode)) return std::unexpected(ParseError::import_read(path, "not a regular file"));
  if (static_cast<std::uint64_t>(info.st_size) > kMaxSourceBytes) {
    return std::unexpected(ParseError::import_read(path, "file is too large for a track document"));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ParseError::import_read(path, system_error(errno)));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMaxSourceBytes) {
      return std::unexpected(ParseError::import_read(path, "file is too large for a track document"));
    }
  }
  if (!is_valid_utf8(text)) return std::unexpected(ParseError::import_read(path, "not valid UTF-8 text"));
  return text;
}

}  // namespace

std::expected<std::string, ParseError> read_source(std::string_view path) {
  if (path.substr(0, 4) == "std:") {
    if (const auto bank = std_source(path)) return std::string(*bank);
    return std::unexpected(ParseError::import_read(
        std::string(path), "unknown std import (enable the 'std-instruments' feature)"));
  }
  if (path.find("://") != std::string_view::npos) {
    return std::unexpected(ParseError::import_download(std::string(path), "the 'online' feature is disabled"));
  }
  // The operating system would stop the name at a NUL byte and open another file.
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(ParseError::import_read(std::string(path), "file name contains a NUL byte"));
  }
  return read_file(std::string(path));
}

}  // namespace velorin::track
