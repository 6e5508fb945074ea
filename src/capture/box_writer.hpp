#pragma once
// Big-endian byte building for MP4 boxes and MPEG-4 descriptors.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velorin::capture {

class BoxWriter {
  public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) { unsigned_be(value, 2); }
    void u24(std::uint32_t value) { unsigned_be(value, 3); }
    void u32(std::uint32_t value) { unsigned_be(value, 4); }
    void u64(std::uint64_t value) { unsigned_be(value, 8); }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void fourcc(std::string_view code) {
        for (char c : code) bytes_.push_back(static_cast<std::uint8_t>(c));
    }
    void append(std::span<const std::uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }

    // Opens a box (its size is set by `end`); returns where it starts.
    std::size_t begin(std::string_view type) {
        const std::size_t start = bytes_.size();
        u32(0);
        fourcc(type);
        return start;
    }
    // A box whose payload starts with version 0 and 24 bits of flags.
    std::size_t begin_full(std::string_view type, std::uint32_t flags) {
        const std::size_t start = begin(type);
        u8(0);
        u24(flags);
        return start;
    }
    // Sets the size of the box opened at `start`; a size beyond 32 bits is
    // written as 0xFFFFFFFF.
    void end(std::size_t start) {
        const std::uint64_t size = bytes_.size() - start;
        const std::uint32_t field =
            size > 0xFFFF'FFFFu ? 0xFFFF'FFFFu : static_cast<std::uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            bytes_[start + i] = static_cast<std::uint8_t>(field >> (24 - 8 * i));
    }

    // An MPEG-4 descriptor: tag, then its length in four bytes of 7 bits each.
    std::size_t begin_descriptor(std::uint8_t tag) {
        u8(tag);
        const std::size_t start = bytes_.size();
        zeros(4);
        return start;
    }
    void end_descriptor(std::size_t start) {
        const std::uint32_t length = static_cast<std::uint32_t>(bytes_.size() - start - 4);
        bytes_[start] = static_cast<std::uint8_t>(0x80 | ((length >> 21) & 0x7F));
        bytes_[start + 1] = static_cast<std::uint8_t>(0x80 | ((length >> 14) & 0x7F));
        bytes_[start + 2] = static_cast<std::uint8_t>(0x80 | ((length >> 7) & 0x7F));
        bytes_[start + 3] = static_cast<std::uint8_t>(length & 0x7F);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    void unsigned_be(std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace velorin::capture
