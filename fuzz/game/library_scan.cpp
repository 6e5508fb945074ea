// Any one file in a song folder, under any name: the library lists it as a
// playable song or skips it (with its one line), and the row `velorin-track
// songs` prints for it has its seven tab-separated fields on one line. A
// recording is charted from its onsets, so only short inputs are audio.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/songs/library.hpp"
#include "game/songs/listing_row.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "velorin-fuzz-scan-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    if (size == 0) return 0;
    const char* extensions[] = {".track", ".mid", ".midi", ".wav", ".ogg", ".flac"};
    const std::string extension = extensions[data[0] % 6];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The name: up to the first NUL (or 40 bytes), a slash made harmless.
    std::string stem(rest.substr(0, std::min<std::size_t>(rest.find('\0'), 40)));
    std::replace(stem.begin(), stem.end(), '/', '_');
    if (stem.empty() || stem == "." || stem == "..") stem = "song";
    const std::string_view bytes = rest.substr(std::min(rest.size(), stem.size() + 1));
    const fs::path file = folder() / (stem + extension);
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto listings = songs::scan_folder(folder(), songs::SongSource::Extra, std::nullopt);
    std::error_code ignored;
    fs::remove(file, ignored);
    if (listings.size() > 1) std::abort();
    for (const songs::Listing& listing : listings) {
        const std::string row = songs::listing_row(listing);
        if (std::count(row.begin(), row.end(), '\t') != 6) std::abort();
        if (row.find('\n') != row.size() - 1 || row.find('\r') != std::string::npos) std::abort();
        if (listing.song.chart.notes.empty()) std::abort();
    }
    return 0;
}
