#pragma once
// What kind of song a file is, decided by its extension alone.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace velorin {

struct SongFormat {
    enum class Kind : std::uint8_t { Track, Midi, Audio };
    Kind kind = Kind::Track;

    // "track" is a track document, "mid" or "midi" a MIDI file, "ogg", "mp3",
    // "wav" or "flac" an audio recording, in any ASCII letter case; anything
    // else (or no extension) is not a song.
    static std::optional<SongFormat> of(const std::filesystem::path& path);

    bool operator==(const SongFormat&) const = default;
};

// The error of a file of no song format.
inline constexpr std::string_view not_a_song_file =
    "not a song file (.track, .mid/.midi, .ogg/.mp3/.wav/.flac)";

// Whether the file's extension names an audio recording.
bool is_audio(const std::filesystem::path& path);

}  // namespace velorin
