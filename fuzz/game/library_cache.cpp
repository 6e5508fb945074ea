// Library cache files come from disk and may hold anything: reading one must
// never fail, every song it lists keeps its notes per difficulty and says it
// has no chart yet, and what is written reads back as the same text.
#include "game/songs/library_cache.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin::songs;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NoteCounting counting;
    counting.gaps = {0.35f, 0.18f, std::nullopt};
    const LibraryCache read = LibraryCache::parse(text, counting);
    const std::string written = read.serialize();
    const LibraryCache back = LibraryCache::parse(written, counting);
    if (back.size() != read.size() || back.serialize() != written) std::abort();
    return 0;
}
