// A character folder as a whole: any character.cfg with any layout.cfg beside
// it (the input split at its first "\n===\n") loads as a character, is not a
// character, or is refused with one line; a loaded one has a finite layout
// inside the range the layout reader allows.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "character/character.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path made = [] {
        std::string pattern =
            (fs::temp_directory_path() / "velorin-fuzz-character-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        const fs::path folder = fs::path(pattern) / "fuzzed";
        fs::create_directories(folder);
        for (const char* picture : {"hall.png", "portrait.png"})
            std::ofstream(folder / picture) << "x";
        return folder;
    }();
    return made;
}

void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find("\n===\n");
    write(folder() / "character.cfg", input.substr(0, cut));
    std::error_code ignored;
    if (cut == std::string_view::npos) {
        fs::remove(folder() / "layout.cfg", ignored);
    } else {
        write(folder() / "layout.cfg", input.substr(cut + 5));
    }
    const auto loaded = Character::load(folder(), std::nullopt);
    if (!loaded || !*loaded) return 0;
    const Layout& layout = (**loaded).layout;
    for (const Point& p :
         {layout.top_left, layout.top_right, layout.bottom_left, layout.bottom_right})
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < -1 || p.x > 2 || p.y < -1 ||
            p.y > 2)
            std::abort();
    if (!std::isfinite(layout.strike_y)) std::abort();
    if ((**loaded).name.find('\n') != std::string::npos) std::abort();
    return 0;
}
