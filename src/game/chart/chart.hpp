#pragma once
// The playable chart: notes in time order, each on one of four lanes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velorin {

// How a song is played: on the four lanes or on the on-screen piano.
enum class SongMode : std::uint8_t { Lanes = 0, Piano = 1 };

// The name used in chart settings files and preparation keys ("Lanes" / "Piano").
inline const char* song_mode_name(SongMode mode) {
    return mode == SongMode::Piano ? "Piano" : "Lanes";
}

struct ChartNote {
    std::uint32_t lane = 0;  // 0..3, counted from the left
    float time = 0;          // seconds from the start of the song
    float pitch = 0;         // the value the lane was chosen from
};

struct Chart {
    std::string title;
    std::vector<ChartNote> notes;  // ascending by time
    float length = 0;              // seconds: the end of the entry song
    std::string author = {};       // the song's author or artist; empty when unknown
    // The notes of easy and of hard when the song's chart settings give them
    // layers of their own (a sparser or a denser part); otherwise each
    // difficulty thins `notes`.
    std::optional<std::vector<ChartNote>> easy_notes = {};
    std::optional<std::vector<ChartNote>> hard_notes = {};
};

// One note on its way into a chart: position in beats of the entry song and pitch.
struct Placed {
    float beat = 0;
    float pitch = 0;
};

}  // namespace velorin
