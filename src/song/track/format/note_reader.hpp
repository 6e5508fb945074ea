#pragma once
// The note syntax shared by layers and motifs: "<start> <pitch> <duration>"
// with its options, and the indented "pitch"/"volume" curves.
#include <cstddef>
#include <expected>
#include <string_view>

#include "song/model/note.hpp"
#include "song/track/format/values.hpp"

namespace velorin::track {

// Offsets one chord may hold: every offset is a voice of its own, and a
// piano has 88 keys. More fail with "a chord holds at most 128 offsets".
inline constexpr std::size_t max_chord_offsets = 128;

// Reads "<start> <pitch> <duration> [options]" into a note without a sound.
// `what` names the line in the messages ("note" gives "note needs start").
[[nodiscard]] std::expected<Note, Message> read_note_body(std::string_view text,
                                                          std::string_view what);

// Reads the note options (text, glide, volume, pan, vol-ramp, clip, arpeggio,
// chord, repeat) in any order; the note's duration must already be set.
[[nodiscard]] std::expected<void, Message> read_note_options(Note& note, std::string_view options);

// True when the trimmed line starts with the word "pitch" or "volume".
bool is_note_curve(std::string_view line);

// Applies an indented "pitch <points>" or "volume <points>" line.
[[nodiscard]] std::expected<void, Message> read_note_curve(Note& note, std::string_view line);

}  // namespace velorin::track
