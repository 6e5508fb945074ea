// Any file path becomes the generated document that plays a recording, or is
// refused: a path can never add a line, a sound or a layer of its own to the
// document, and an accepted one is the sample path exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/import/recording_song.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    // Absolute, so the document holds the path as it is given.
    std::string path = "/" + std::string(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) return 0;
    const auto text = recording::program_text(path, 2.0f);
    if (!text) return 0;
    // The document reader may still refuse what the text holds (a path
    // naming a folder); what it loads holds nothing but the generated entries.
    const auto program = recording::program(path, 2.0f);
    if (!program) return 0;
    if (program->resolve_sound("recording") == nullptr) std::abort();
    // Only the generated entries: one song, and a sound and a layer for each
    // of the recording's two channels.
    const auto& sections = program->document.sections;
    if (sections.layers.entries.size() != 2 || sections.sounds.entries.size() != 2 ||
        sections.songs.entries.size() != 1)
        std::abort();
    if (text->find("sample \"" + path + "\" channel 1\n") == std::string::npos) std::abort();
    return 0;
}
