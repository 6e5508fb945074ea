/*
 * Maps a file name to a song kind through one table of extensions, without opening the file or
 * checking that it exists. The audio test goes through the same lookup, so a new extension needs
 * only a table entry.
 */
#include "game/import/song_format.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace velorin {

namespace {

constexpr std::array<std::pair<std::string_view, SongFormat::Kind>, 7> extensions{{
    {"track", SongFormat::Kind::Track},
    {"mid", SongFormat::Kind::Midi},
    {"midi", SongFormat::Kind::Midi},
    {"ogg", SongFormat::Kind::Audio},
    {"mp3", SongFormat::Kind::Audio},
    {"wav", SongFormat::Kind::Audio},
    {"flac", SongFormat::Kind::Audio},
}};

}  // namespace

std::optional<SongFormat> SongFormat::of(const std::filesystem::path& path) {
    // Only the part from the last dot counts: "a.mid.ogg" is audio.
    std::string extension = path.extension().string();
    if (extension.size() < 2) return std::nullopt;  // none, or a bare "."
    extension.erase(0, 1);
    // ASCII only: a locale-aware lower-casing could fold other bytes of the name.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The whole extension must match, and the table has to stay in lower case.
    for (const auto& [name, kind] : extensions) {
        if (extension == name) return SongFormat{kind};
    }
    return std::nullopt;
}

bool is_audio(const std::filesystem::path& path) {
    const auto format = SongFormat::of(path);
    return format && format->kind == SongFormat::Kind::Audio;
}

}  // namespace velorin
