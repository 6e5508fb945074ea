#pragma once
// A loaded track document with its imports resolved and its entry song: what
// the song library, chart building and the player work on.
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.hpp"
#include "document/parse_error.hpp"
#include "song/track/format/track_sections.hpp"
#include "song/track/multisong/motif.hpp"
#include "song/track/multisong/sections.hpp"
#include "song/track/multisong/song.hpp"

namespace velorin {

// One in-memory source: its name (a file name such as "recording.track") and text.
using NamedSource = std::pair<std::string, std::string>;

struct SongProgram {
    Document<TrackSections> document;           // imports merged
    std::string entry;                          // name of the entry song
    std::optional<std::filesystem::path> base;  // directory of the loaded file

    // Reads the file, parses it, resolves its imports against its directory
    // (files and the built-in banks), then `from_document`.
    [[nodiscard]] static std::expected<SongProgram, ParseError> load(
        const std::filesystem::path& path);

    // Parses the source named `entry` and resolves imports against the given
    // sources (by file name) and the built-in banks; no file is read.
    [[nodiscard]] static std::expected<SongProgram, ParseError> from_sources(
        std::string_view entry, std::span<const NamedSource> sources);

    // Checks a document whose imports are merged and picks its first song.
    [[nodiscard]] static std::expected<SongProgram, ParseError> from_document(
        Document<TrackSections> document, std::optional<std::filesystem::path> base);

    const Song& entry_song() const;

    // The song's stated length, else the latest note end of its layers
    // through motif and subtrack placements; nothing for an unknown song.
    // Defined with the song loader (song/track/load), which links the expansion.
    std::optional<float> song_length(std::string_view name) const;

    // The first entry with exactly this name, or null.
    const Song* resolve_song(std::string_view name) const;
    const Layer* resolve_layer(std::string_view name) const;
    const Sound* resolve_sound(std::string_view name) const;
    const Sample* resolve_sample(std::string_view name) const;
    const Tuning* resolve_tuning(std::string_view name) const;
    const Scale* resolve_scale(std::string_view name) const;
    const Wave* resolve_wave(std::string_view name) const;
    const Motif* resolve_motif(std::string_view name) const;
    const Snapshot* resolve_snapshot(std::string_view name) const;
    const SubtitleTrack* resolve_subtitles(std::string_view name) const;
    const ReverbPreset* resolve_reverb_preset(std::string_view name) const;
    // The song a jump goes to.
    const Song* resolve_jump(const Jump& jump) const;
    const Song* resolve_jump(std::string_view target) const;
};

// The document-level checks run by `from_document`: preamble lines that only
// a song block would read, and lines written above the first entry of a
// typed section.
[[nodiscard]] std::expected<void, ParseError> check_track_document(
    const Document<TrackSections>& document);

}  // namespace velorin
