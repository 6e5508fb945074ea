/*
 * Recognises a picture by its leading bytes and reads the width and height from fixed header
 * offsets, or for JPEG by walking the segments up to the first frame. The small readers combine
 * bytes by hand, so the result does not depend on the machine's byte order. They check no bounds
 * themselves: the size tests in jpeg_size, bmp_size and header_size must come before them.
 */
#include "ui/picture_header.hpp"

#include <cstdlib>

namespace velorin::ui {

namespace {

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at + 1]} << 8) | b[at];
}
std::int32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>((le16(b, at + 2) << 16) | le16(b, at));
}

// The start-of-frame markers of every JPEG coding (not DHT C4, JPG C8, DAC CC).
bool is_frame_marker(std::uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

std::optional<HeaderSize> jpeg_size(std::span<const std::uint8_t> b) {
    std::size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or data before a frame
        if (is_frame_marker(marker)) {
            // Marker 2, length 2, sample precision 1, height 2 and width 2 bytes make the 9 needed
            // here.
            if (at + 9 > b.size()) return std::nullopt;
            return HeaderSize{.width = be16(b, at + 7), .height = be16(b, at + 5)};
        }
        // The length counts its own two bytes but not the marker: from 2, a length of 16 leads to
        // 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + be16(b, at + 2);
    }
    return std::nullopt;
}

std::optional<HeaderSize> bmp_size(std::span<const std::uint8_t> b) {
    // 26 bytes reach to the end of the 32-bit height at 22.
    if (b.size() < 26) return std::nullopt;
    // A 12-byte info header is the old form, with unsigned 16-bit sizes.
    if (le32(b, 14) == 12) return HeaderSize{.width = le16(b, 18), .height = le16(b, 20)};
    // A negative height marks rows stored top to bottom.
    return HeaderSize{.width = std::llabs(le32(b, 18)), .height = std::llabs(le32(b, 22))};
}

}  // namespace

PictureKind picture_kind(std::span<const std::uint8_t> b) {
    if (b.size() >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return PictureKind::png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureKind::jpeg;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return PictureKind::bmp;
    return PictureKind::unknown;
}

std::optional<HeaderSize> header_size(std::span<const std::uint8_t> b, PictureKind kind) {
    switch (kind) {
        case PictureKind::png:
            // The 8-byte signature and the first chunk's length and type, 4 bytes each, put the
            // width at 16.
            if (b.size() < 24) return std::nullopt;
            return HeaderSize{.width = be32(b, 16), .height = be32(b, 20)};
        case PictureKind::jpeg:
            return jpeg_size(b);
        case PictureKind::bmp:
            return bmp_size(b);
        case PictureKind::unknown:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace velorin::ui
