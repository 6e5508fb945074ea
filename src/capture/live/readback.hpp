#pragma once
// The ring of read-back buffers a recording copies the window's pictures
// into, so that a picture is taken without waiting for the one before.
#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "ui/shot/headless.hpp"

namespace velorin::capture {

inline constexpr std::size_t readback_slots = 4;

// A picture of the recording: packed opaque RGBA, top row first, and the
// tick it was taken at.
struct TickPicture {
    std::uint64_t tick = 0;
    std::vector<std::uint8_t> rgba;
};

// Used by the event-loop thread only.
//
// The window's picture lives in memory, so the copy into a slot is a plain
// copy of its rows (padded to 256 bytes, as a GPU lays out a read-back
// buffer), and its completion is posted on the ring's own list and acted on
// by the next `collect`, as a GPU's mapping callback would be. The slot
// states and the tick order are kept exactly, so pictures still leave in
// tick order and a full ring still skips a frame.
class Readback {
  public:
    // `width` and `height` are even and at least 2.
    Readback(std::uint32_t width, std::uint32_t height, bool bgra);

    // Copies the top-left video-size part of `picture` into the first free
    // slot, marked with `tick`; false (and nothing copied) when every slot
    // is in use.
    bool capture(const ui::TextureView& picture, std::uint64_t tick);
    // The pictures that are ready, in tick order; a ready picture behind a
    // still pending earlier one waits. With `wait` every pending copy is
    // finished first, so everything in flight is returned.
    std::vector<TickPicture> collect(bool wait);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool bgra() const { return bgra_; }

  private:
    enum class SlotState { free, pending, ready };
    struct Slot {
        std::vector<std::uint8_t> buffer;  // padded row length × height
        SlotState state = SlotState::free;
        std::uint64_t tick = 0;
    };

    std::vector<std::uint8_t> unpack(const Slot& slot) const;

    std::uint32_t width_;
    std::uint32_t height_;
    bool bgra_;
    std::size_t padded_row_;
    std::array<Slot, readback_slots> slots_;
    std::deque<std::pair<std::size_t, bool>> completions_;  // (slot, success)
};

}  // namespace velorin::capture
