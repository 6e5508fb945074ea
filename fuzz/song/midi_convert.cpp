// MIDI bytes through the file reader and the song conversion; a converted
// document must read back through the track reader into the same model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "song/track/format/track_sections.hpp"
#include "song/track/midi/convert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto import = velorin::song_from_midi(std::span<const std::uint8_t>(data, size));
    if (!import) {
        if (import.error().display().find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::string text = import->document.serialize();
    const auto back = velorin::parse_track(text);
    if (!back || !(back->sections == import->document.sections)) std::abort();
    return 0;
}
