#pragma once
// A fixed-size single-producer single-consumer queue: one thread pushes, one
// other thread pops, neither locks nor allocates. Used to hand finished
// objects to the audio thread and spent ones back.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace velorin {

// Written by one producer thread and read by one consumer thread;
// acquire/release on the two indices only.
template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                  "capacity must be a power of two");

  public:
    // Producer: false when the queue is full (the value is left with the caller).
    bool push(T& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
        slots_[tail & (Capacity - 1)] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest value, or nothing when the queue is empty.
    std::optional<T> pop() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        std::optional<T> value(std::move(slots_[head & (Capacity - 1)]));
        head_.store(head + 1, std::memory_order_release);
        return value;
    }

    bool empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

  private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace velorin
