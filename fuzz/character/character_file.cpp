// Feeds arbitrary bytes to the character.cfg reader: it must give a file or
// one non-empty error, and a file it gives has its three names and colours
// in range.
#include "character/character_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool in_range(const velorin::Color& c) {
    for (const float channel : {c.r, c.g, c.b, c.a}) {
        if (!(channel >= 0.0f && channel <= 1.0f)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = velorin::CharacterFile::parse(text);
    if (!file) {
        if (file.error().display().empty()) std::abort();
        return 0;
    }
    if (file->name.empty() || file->hall.empty() || file->portrait.empty()) std::abort();
    if (file->layout && file->layout->empty()) std::abort();
    const velorin::Theme& theme = file->theme;
    for (const auto* c : {&theme.note_fill, &theme.note_glow, &theme.spark, &theme.piano_accent}) {
        if (!in_range(*c)) std::abort();
    }
    return 0;
}
