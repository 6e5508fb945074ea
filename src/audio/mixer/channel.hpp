#pragma once
// A channel of owned objects from the game thread (the one producer) to the
// audio thread (the one consumer); whatever is still in it when its last
// end goes is deleted then, on the game thread.
#include <cstddef>
#include <memory>

#include "audio/mixer/spsc_queue.hpp"

namespace velorin {

template <class T, std::size_t Capacity>
struct Channel {
    SpscQueue<T*, Capacity> queue;

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        while (auto left = queue.pop()) delete *left;
    }

    // Game thread: false when full (the value is deleted here).
    bool send(std::unique_ptr<T> value) {
        T* raw = value.release();
        if (queue.push(raw)) return true;
        delete raw;
        return false;
    }
};

}  // namespace velorin
