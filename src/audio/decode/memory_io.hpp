#pragma once
// The position and read steps of libsndfile's virtual I/O over bytes held in
// memory, shared by the decoder (reading a recording) and the WAV encoder
// (writing one and reading its header back).
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace velorin {

// Where a seek from `position` in `size` bytes lands, or -1 for an unknown
// origin, a place before the start or an offset that would overflow. Seeks
// past the end are allowed; reads there give nothing.
inline sf_count_t memory_seek_target(sf_count_t position, sf_count_t size, sf_count_t offset,
                                     int whence) {
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = position;
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return -1;
    }
    if (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) return -1;
    const sf_count_t target = base + offset;
    return target < 0 ? -1 : target;
}

// Copies up to `count` bytes from `data` (of `size` bytes) at `position` and
// moves the position past them; returns how many were copied.
inline sf_count_t memory_read_at(const void* data, sf_count_t size, sf_count_t& position,
                                 void* destination, sf_count_t count) {
    if (count <= 0 || position >= size) return 0;
    const sf_count_t n = std::min(count, size - position);
    std::memcpy(destination, static_cast<const unsigned char*>(data) + position,
                static_cast<std::size_t>(n));
    position += n;
    return n;
}

}  // namespace velorin
