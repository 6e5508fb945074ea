#pragma once
// Anything the audio thread hands back to the game thread to be destroyed
// there: the audio thread never frees memory.
#include <memory>

#include "audio/mixer/spsc_queue.hpp"

namespace velorin {

struct Disposable {
    virtual ~Disposable() = default;
    // The audio thread's chain of items waiting for room in the spent queue
    // (no allocation, no limit); only the thread that holds the item uses it.
    Disposable* next_spent = nullptr;
};

// Spent objects on their way from the audio thread (producer) to the game
// thread (consumer), which deletes them.
using SpentQueue = SpscQueue<Disposable*, 4096>;

// Game thread: deletes everything the audio thread has handed back.
inline void free_spent(SpentQueue& spent) {
    while (auto item = spent.pop()) delete *item;
}

}  // namespace velorin
