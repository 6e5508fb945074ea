/*
 * Turns MIDI bytes into a track document and loads that document as a song program. song_from_midi
 * parses the bytes, refuses timing and note counts it cannot take, then walks the tracks in file
 * order and splits the notes of each into motifs and a layer. The tempo changes gathered on the
 * way become the song's tempo at the end. program_from_bytes writes the document as text and loads
 * it from memory, and midi::program puts a size-limited file read in front. Failures start as a
 * MidiImportError, which those two functions hand on inside a ParseError.
 */
#include "song/track/midi/convert.hpp"

#include <fmt/format.h>

#include <unordered_set>
#include <utility>

#include "io/read_file.hpp"
#include "song/track/midi/motifs.hpp"
#include "song/track/midi/smf.hpp"
#include "song/track/midi/tempo_map.hpp"
#include "song/track/midi/track_walk.hpp"

namespace velorin {
namespace {

// The track's own name, or "Track {t}"; a taken name gets " 2", " 3", ...
std::string unique_layer_name(const std::optional<std::string>& name, std::size_t track,
                              std::unordered_set<std::string>& taken) {
    const std::string base = name ? *name : fmt::format("Track {}", track);
    std::string candidate = base;
    // A second "Piano" becomes "Piano 2"; the loop also steps past a track whose own name is
    // already "Piano 2".
    for (std::size_t n = 2; taken.contains(candidate); ++n)
        candidate = fmt::format("{} {}", base, n);
    taken.insert(candidate);
    return candidate;
}

}  // namespace

std::string MidiImportError::display() const {
    switch (kind) {
        case Kind::Parse:
            return "could not parse MIDI data: " + parser_message;
        case Kind::SmpteTiming:
            return "SMPTE timecode timing is not supported";
        case Kind::TooManyNotes:
            return fmt::format("the file holds {} notes, more than the {} a song can take", notes,
                               kMaxMidiNotes);
        case Kind::Read:
            return parser_message;
        case Kind::NoNotes:
            break;
    }
    return "no notes found";
}

[[nodiscard]] std::expected<MidiImport, MidiImportError> song_from_midi(
    std::span<const std::uint8_t> bytes) {
    auto file = parse_midi(bytes);
    if (!file)
        return std::unexpected(
            MidiImportError{MidiImportError::Kind::Parse, file.error().display(), 0});
    // Everything after this counts in ticks per quarter note, which parse_midi sets only for the
    // other kind of timing.
    if (file->timing.smpte)
        return std::unexpected(MidiImportError{MidiImportError::Kind::SmpteTiming, {}, 0});
    const std::uint16_t tpq = file->timing.ticks_per_quarter;
    // A note-on with velocity 0 is a note-off by MIDI convention, so it is not counted. Counting
    // comes before any note is built, so that an oversized file is refused before it uses the
    // memory.
    std::size_t struck = 0;
    for (const MidiTrack& track : file->tracks) {
        for (const SmfEvent& e : track.events)
            struck += e.kind == MidiEventKind::NoteOn && e.velocity > 0;
    }
    if (struck > kMaxMidiNotes) {
        return std::unexpected(MidiImportError{MidiImportError::Kind::TooManyNotes, {}, struck});
    }

    MidiImport import;
    TrackSections& sections = import.document.sections;
    import.document.preamble.push_back("@import std:instruments");
    Song song;
    std::vector<MidiTempoChange> tempo_changes;
    std::unordered_set<std::string> taken;
    TrackWalker walker;
    bool any_notes = false;

    for (std::size_t index = 0; index < file->tracks.size(); ++index) {
        // Tracks without notes are numbered too, so a nameless third track is "Track 3" even when
        // the first two are empty.
        const std::size_t number = index + 1;
        WalkedTrack walked = walker.walk(file->tracks[index], tpq, tempo_changes);
        // The events are no longer needed; a huge file frees them as it goes.
        file->tracks[index] = MidiTrack{};
        // The walk has to come before this test: a track without notes, such as one that holds
        // only the tempo, can still have added to tempo_changes.
        if (walked.notes.empty()) continue;
        any_notes = true;

        MotifExtraction found = extract_motifs(std::move(walked.notes), number);
        Layer layer;
        layer.name = unique_layer_name(walked.name, number, taken);
        layer.notes = std::move(found.notes);
        layer.motifs = std::move(found.instances);
        song.layers.push_back(layer.name);
        for (ExtractedMotif& motif : found.motifs) {
            sections.motifs.entries.push_back(
                Named<Motif>{std::move(motif.name), Motif{std::move(motif.notes)}, std::nullopt});
        }
        // Copied, because the layer keeps its own name and is moved away in the next statement.
        std::string name = layer.name;
        sections.layers.entries.push_back(
            Named<Layer>{std::move(name), std::move(layer), std::nullopt});
    }
    if (!any_notes) return std::unexpected(MidiImportError{MidiImportError::Kind::NoNotes, {}, 0});

    // This waits until the loop is done, since tempo changes from all the tracks go into the one
    // song tempo.
    song.tempo = midi_song_tempo(std::move(tempo_changes), tpq);
    sections.songs.entries.insert(sections.songs.entries.begin(),
                                  Named<Song>{kMidiSongName, std::move(song), std::nullopt});
    return import;
}

[[nodiscard]] std::expected<SongProgram, ParseError> program_from_bytes(
    std::span<const std::uint8_t> bytes) {
    auto import = song_from_midi(bytes);
    if (!import) return std::unexpected(ParseError::section(std::move(import.error())));
    const NamedSource sources[] = {{kImportedTrackName, import->document.serialize()}};
    return SongProgram::from_sources(kImportedTrackName, sources);
}

namespace midi {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, MidiImportError> read_file(
    const std::filesystem::path& path) {
    auto bytes = io::read_file<std::vector<std::uint8_t>>(path, kMaxFileBytes);
    if (bytes) return std::move(*bytes);
    MidiImportError error{MidiImportError::Kind::Read, bytes.error().reason(), 0};
    // The reader's own reason stands except for the size limit, where the 64 << 20 bytes shifted
    // back by 20 read as 64 MiB.
    if (bytes.error().kind == io::ReadError::Kind::too_large)
        error.parser_message = fmt::format("the file is larger than {} MiB", kMaxFileBytes >> 20);
    return std::unexpected(std::move(error));
}

[[nodiscard]] std::expected<SongProgram, ParseError> program(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(ParseError::section(std::move(bytes.error())));
    return program_from_bytes(*bytes);
}

}  // namespace midi
}  // namespace velorin
