/*
 * Holds window pictures in a fixed set of slots between being drawn and being encoded. `capture`
 * copies a picture into a free slot, marks it pending and posts a completion; `collect` settles
 * the completions, converts the ready slots to packed RGBA in tick order and frees them. A slot
 * therefore goes from free to pending to ready and back to free, and skips ready when its copy
 * failed. If `collect` is not called often enough, the slots run out and `capture` refuses
 * pictures.
 */
#include "capture/live/readback.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace velorin::capture {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

Readback::Readback(std::uint32_t width, std::uint32_t height, bool bgra)
    : width_(width), height_(height), bgra_(bgra), padded_row_(ui::padded_row_bytes(width)) {
    // Buffers get their full size once, so `capture` allocates no picture memory.
    for (Slot& slot : slots_) slot.buffer.resize(padded_row_ * height_);
}

bool Readback::capture(const ui::TextureView& picture, std::uint64_t tick) {
    auto slot = std::find_if(slots_.begin(), slots_.end(),
                             [](const Slot& s) { return s.state == SlotState::free; });
    // False means only that no slot is free; an unreadable picture still returns true and is
    // dropped later by `collect`.
    if (slot == slots_.end()) return false;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    // The last row needs only its pixels, not the full stride. For 100 × 50 pixels with 512-byte
    // rows, 512 × 49 + 400 = 25,488 bytes are enough.
    const bool readable = picture.width >= width_ && picture.height >= height_ &&
                          picture.row_bytes >= row &&
                          picture.texels.size() >= picture.row_bytes * (height_ - 1) + row;
    if (readable) {
        for (std::uint32_t y = 0; y < height_; ++y) {
            std::memcpy(slot->buffer.data() + y * padded_row_,
                        picture.texels.data() + y * picture.row_bytes, row);
        }
    }
    slot->state = SlotState::pending;
    slot->tick = tick;
    // A picture too small for the ring is a failed copy: its frame is lost.
    completions_.emplace_back(static_cast<std::size_t>(slot - slots_.begin()), readable);
    return true;
}

std::vector<TickPicture> Readback::collect(bool /*wait*/) {
    // Every copy is complete once `capture` returns, so waiting and polling
    // both find all completions posted.
    for (const auto& [index, success] : completions_) {
        Slot& slot = slots_[index];
        if (slot.state == SlotState::pending) {
            slot.state = success ? SlotState::ready : SlotState::free;
        }
    }
    completions_.clear();

    // A ready picture may not overtake an earlier one still pending, so only ticks below the first
    // pending one leave. With nothing pending, the limit is the largest value and holds nothing
    // back.
    std::uint64_t first_pending = std::numeric_limits<std::uint64_t>::max();
    for (const Slot& slot : slots_) {
        if (slot.state == SlotState::pending) first_pending = std::min(first_pending, slot.tick);
    }
    std::vector<Slot*> taken;
    for (Slot& slot : slots_) {
        if (slot.state == SlotState::ready && slot.tick < first_pending) taken.push_back(&slot);
    }
    // Slots are reused in whatever order they become free, so their position says nothing about
    // time.
    std::sort(taken.begin(), taken.end(),
              [](const Slot* a, const Slot* b) { return a->tick < b->tick; });

    std::vector<TickPicture> pictures;
    pictures.reserve(taken.size());
    for (Slot* slot : taken) {
        // The pixels are copied out before the slot is freed, as the next `capture` may overwrite
        // its buffer.
        pictures.push_back(TickPicture{slot->tick, unpack(*slot)});
        slot->state = SlotState::free;
    }
    return pictures;
}

namespace {

// One row of whole pixels as little-endian words, so that the loop
// vectorises: a pixel's first byte is its word's low byte.
template <bool Bgra>
void unpack_row(const std::uint8_t* src, std::uint8_t* dst, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint32_t p;
        std::memcpy(&p, src + i, 4);
        // Swaps the first and third bytes and keeps the second: bytes 10 20 30 (hex) form the word
        // 0x302010, which becomes 0x102030 and is stored as 30 20 10. The fourth byte is dropped
        // here and set on the next line.
        if constexpr (Bgra) p = ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
        p |= 0xff000000u;  // the window is opaque
        std::memcpy(dst + i, &p, 4);
    }
}

}  // namespace

std::vector<std::uint8_t> Readback::unpack(const Slot& slot) const {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> rgba(row * height_);
    for (std::uint32_t y = 0; y < height_; ++y) {
        // Source rows are `padded_row_` bytes apart and output rows `row` bytes, so the padding is
        // left behind.
        const std::uint8_t* src = slot.buffer.data() + y * padded_row_;
        std::uint8_t* dst = rgba.data() + y * row;
        if (bgra_) {
            unpack_row<true>(src, dst, row);
        } else {
            unpack_row<false>(src, dst, row);
        }
    }
    return rgba;
}

}  // namespace velorin::capture
