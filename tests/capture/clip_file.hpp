#pragma once
// Helpers of the capture suites: synthetic pictures, reading back a written
// clip, and asking the ffmpeg tools about it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velorin::capture::testing {

// A picture that changes from frame to frame: a diagonal gradient moving
// right by `shift` pixels, with a different colour in each channel.
inline std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height,
                                          std::uint32_t shift) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>((x + shift) * 255 / (width + shift));
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>(((x + y + shift) * 2) & 0xFF);
            p[3] = 255;
        }
    }
    return rgba;
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output of a shell command, and whether it exited with 0.
struct Output {
    std::string text;
    bool ok = false;
};

inline Output run(const std::string& command) {
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
    out.ok = ::pclose(pipe) == 0;
    return out;
}

// The big-endian 32-bit value at `at`.
inline std::uint32_t be32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Where the first box of `type` starts, searching the whole file (boxes of
// the sample tables are unique per track, so the first is the video's).
inline std::size_t find_box(const std::vector<std::uint8_t>& bytes, const std::string& type,
                            std::size_t from = 0) {
    for (std::size_t i = from + 4; i + 4 <= bytes.size(); ++i) {
        if (std::equal(type.begin(), type.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) {
            return i - 4;
        }
    }
    return std::string::npos;
}

}  // namespace velorin::capture::testing
