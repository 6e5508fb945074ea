// Any dropped file: it is imported as a playable song, or refused with one
// line and nothing left behind in the imported songs folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/songs/library.hpp"

namespace {

namespace fs = std::filesystem;

// Made once per process and shared by every input; mkdtemp writes the final name over the X's in
// the string.
const fs::path& root() {
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "velorin-fuzz-drop-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        fs::create_directories(fs::path(pattern) / "save" / "songs");
        return fs::path(pattern);
    }();
    return made;
}

// A missing or unreadable folder counts as empty: is_empty then returns false but sets the error.
bool empty_folder(const fs::path& folder) {
    std::error_code error;
    return fs::is_empty(folder, error) || error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    if (size == 0) return 0;
    const char* names[] = {"drop.track", "drop.mid", "drop.wav", "drop.txt"};
    // The first byte picks the name, the rest is content: 5 % 4 = 1 gives "drop.mid".
    const fs::path dropped = root() / names[data[0] % 4];
    // The temporary stream closes as this statement ends, so the import sees the full content.
    std::ofstream(dropped, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    const fs::path save = root() / "save";
    const auto imported = songs::import_file(dropped, save);
    std::error_code ignored;
    // Gone before the checks below, so a song whose path is still the dropped file fails the
    // exists test.
    fs::remove(dropped, ignored);
    if (!imported) {
        if (!empty_folder(save / "songs")) std::abort();  // a refused drop leaves nothing
        return 0;
    }
    if (imported->song.chart.notes.empty() || !fs::exists(imported->song.path)) std::abort();
    // Songs left here would make a later refused drop look as if it had left something.
    fs::remove_all(save / "songs", ignored);
    fs::create_directories(save / "songs", ignored);
    return 0;
}
