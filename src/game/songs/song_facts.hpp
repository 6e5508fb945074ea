#pragma once
// What the song list tells of a song besides its chart: the range of its
// tempo and when its file was last changed.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velorin {

struct SongProgram;

namespace songs {

// Beats per minute; both 0 when unknown.
struct TempoRange {
    float low = 0;
    float high = 0;
};

// The slowest and fastest tempo of the entry song over its length (a ramp
// counts its both ends); none when the entry song has no timing.
TempoRange tempo_range(const SongProgram& program);

// The format a song file's name says, as the song list writes it: "Track",
// "MIDI", "OGG", "MP3", "WAV" or "FLAC"; "Song" for anything else.
std::string_view format_label(const std::filesystem::path& path);

// The file's modification time in seconds since the epoch; 0 when unknown.
std::int64_t modified_seconds(const std::filesystem::path& path);

}  // namespace songs
}  // namespace velorin
