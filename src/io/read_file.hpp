#pragma once
// Reading a file that comes from outside (a song, an import, a MIDI file, a
// recording, a configuration file): every reader of the program goes through
// here, so that a FIFO or a device put where a file was expected is refused
// at once instead of blocking the reader or feeding it without end.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace velorin::io {

// Why a file could not be read, without its path: callers name the file and
// word the size limit in their own terms.
struct ReadError {
    enum class Kind {
        system,       // open, fstat or read failed with `code`
        not_regular,  // a FIFO, device or socket
        too_large,    // more bytes than the caller accepts
    };
    Kind kind = Kind::system;
    int code = 0;           // the errno of a system failure (EISDIR for a folder)
    std::size_t limit = 0;  // the size limit a too large file broke

    // The system's own words for `code`, "not a regular file" or "larger than
    // its limit of {limit}" (the limit in MiB, KiB or bytes).
    std::string reason() const;
};

// All bytes of a regular file of at most `max_bytes` bytes. The file is opened
// without blocking and checked on the open descriptor, so the check cannot be
// raced by swapping the name; a folder fails with EISDIR. The bytes are read
// straight into the result, with no large buffer on the stack. The size is
// checked on the descriptor before any byte is read, and again while reading,
// so a file far beyond the limit (a sparse one of many gigabytes) costs nothing.
// A byte count as the messages write it: "16 MiB", "64 KiB" or "100 bytes".
std::string size_text(std::size_t bytes);

template <class Bytes>
[[nodiscard]] std::expected<Bytes, ReadError> read_file(const std::filesystem::path& path,
                                                        std::size_t max_bytes);

extern template std::expected<std::string, ReadError> read_file(const std::filesystem::path&,
                                                                std::size_t);
extern template std::expected<std::vector<std::uint8_t>, ReadError> read_file(
    const std::filesystem::path&, std::size_t);

}  // namespace velorin::io
