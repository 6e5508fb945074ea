#pragma once
// The file a clip is written into. Bytes go to "{path}.tmp" through one
// 8 KiB buffer; only `commit` gives the file its real name, so a clip that
// failed or was abandoned never lies under the name of a finished one.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_error.hpp"

namespace velorin::capture {

inline constexpr std::size_t output_buffer_bytes = 8'192;

// Used by one thread (the encoder's).
class OutputFile {
  public:
    // Creates the temporary file beside `path` afresh; the error is the
    // system's text, or why the final name is refused (a folder, FIFO, device
    // or socket is there: `files::refused_output`).
    [[nodiscard]] static std::expected<OutputFile, CaptureError> create(
        const std::filesystem::path& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An uncommitted file is closed and its temporary name removed.
    ~OutputFile();

    // Appends through the buffer; the error is the system's text.
    [[nodiscard]] std::expected<void, CaptureError> write(std::span<const std::uint8_t> bytes);
    std::expected<void, CaptureError> flush();
    // Overwrites bytes already in the file (flush first).
    [[nodiscard]] std::expected<void, CaptureError> write_at(std::uint64_t offset,
                                                             std::span<const std::uint8_t> bytes);
    // Forces the written bytes to the disk.
    [[nodiscard]] std::expected<void, CaptureError> sync();
    // Closes the file and renames it to its real name, replacing a file or a
    // link there; refused as `create` is when something else took the name.
    [[nodiscard]] std::expected<void, CaptureError> commit();

    // Bytes appended so far, buffered ones included.
    std::uint64_t position() const { return position_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    OutputFile(int fd, std::filesystem::path path, std::filesystem::path temporary);
    void abandon();

    int fd_ = -1;
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t position_ = 0;
};

}  // namespace velorin::capture
