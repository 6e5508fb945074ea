#pragma once
// Standard MIDI Files as songs: the conversion into a track document built
// on the built-in sound banks, and loading that document as a song program.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "song/track/format/track_sections.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

struct MidiImportError {
    enum class Kind { Parse, SmpteTiming, NoNotes, TooManyNotes, Read };
    Kind kind = Kind::Parse;
    std::string parser_message;  // for Parse; for Read, why the file could not be read
    std::size_t notes = 0;       // for TooManyNotes

    // "could not parse MIDI data: {parser message}",
    // "SMPTE timecode timing is not supported", "no notes found",
    // "the file holds {notes} notes, more than the 2000000 a song can take"
    // or, for Read, the reason alone ("the file is larger than 64 MiB").
    std::string display() const;
    bool operator==(const MidiImportError&) const = default;
};

// The converted document: the preamble "@import std:instruments", one song
// "midi_track", one layer per track that has notes, and the motifs found.
struct MidiImport {
    TrackDocument document;
};

// A converted note takes a few hundred bytes; far more notes than any song
// plays would only exhaust memory.
inline constexpr std::size_t kMaxMidiNotes = 2'000'000;

inline constexpr const char* kMidiSongName = "midi_track";
inline constexpr const char* kImportedTrackName = "imported.track";

[[nodiscard]] std::expected<MidiImport, MidiImportError> song_from_midi(
    std::span<const std::uint8_t> bytes);

// Converts, writes the document and loads it from the single in-memory
// source "imported.track"; a conversion failure is a `Section` error holding
// the MidiImportError.
[[nodiscard]] std::expected<SongProgram, ParseError> program_from_bytes(
    std::span<const std::uint8_t> bytes);

namespace midi {

// Reads the whole file, then `program_from_bytes`; a read failure is a
// `Section` error holding the MidiImportError of kind Read.
[[nodiscard]] std::expected<SongProgram, ParseError> program(const std::filesystem::path& path);

// The whole file, refusing anything larger than a MIDI file could sensibly be.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, MidiImportError> read_file(
    const std::filesystem::path& path);

inline constexpr std::size_t kMaxFileBytes = 64u << 20;

}  // namespace midi
}  // namespace velorin
