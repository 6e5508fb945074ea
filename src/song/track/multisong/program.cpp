/*
 * Builds a program from a document whose imports are already merged, and answers lookups by name
 * against it. Building checks the document first and then takes its first song as the entry. The
 * entry is kept as a name rather than a pointer, so it is looked up again on each request, as jump
 * targets are.
 */
#include "song/track/multisong/program.hpp"

#include "song/track/format/track_error.hpp"

namespace velorin {

std::expected<SongProgram, ParseError> SongProgram::from_document(
    Document<TrackSections> document, std::optional<std::filesystem::path> base) {
    if (auto checked = check_track_document(document); !checked)
        return std::unexpected(std::move(checked.error()));
    if (document.sections.songs.entries.empty()) {
        return std::unexpected(
            ParseError::section(track::TrackError::line(0, "the entry document defines no song")));
    }
    SongProgram program;
    // The name must be copied out before the next line moves the document away, which would leave
    // nothing to read it from.
    program.entry = document.sections.songs.entries.front().name;
    program.document = std::move(document);
    program.base = std::move(base);
    return program;
}

const Song& SongProgram::entry_song() const {
    // A loaded program always holds its entry song (from_document checks
    // it); only a default-constructed one falls back to an empty song.
    static const Song none;
    const Song* song = resolve_song(entry);
    if (song != nullptr) return *song;
    // Reached when no song carries the entry name, for example after the public `entry` field was
    // changed; the first song then stands in.
    return document.sections.songs.entries.empty() ? none
                                                   : document.sections.songs.entries.front().value;
}

const Song* SongProgram::resolve_song(std::string_view name) const {
    return document.sections.songs.get(name);
}
const Layer* SongProgram::resolve_layer(std::string_view name) const {
    return document.sections.layers.get(name);
}
const Sound* SongProgram::resolve_sound(std::string_view name) const {
    return document.sections.sounds.get(name);
}
const Sample* SongProgram::resolve_sample(std::string_view name) const {
    return document.sections.samples.get(name);
}
const Tuning* SongProgram::resolve_tuning(std::string_view name) const {
    return document.sections.tunings.get(name);
}
const Scale* SongProgram::resolve_scale(std::string_view name) const {
    return document.sections.scales.get(name);
}
const Wave* SongProgram::resolve_wave(std::string_view name) const {
    return document.sections.waves.get(name);
}
const Motif* SongProgram::resolve_motif(std::string_view name) const {
    return document.sections.motifs.get(name);
}
const Snapshot* SongProgram::resolve_snapshot(std::string_view name) const {
    return document.sections.snapshots.get(name);
}
const SubtitleTrack* SongProgram::resolve_subtitles(std::string_view name) const {
    return document.sections.subtitles.get(name);
}
const ReverbPreset* SongProgram::resolve_reverb_preset(std::string_view name) const {
    return document.sections.reverb.get(name);
}
// A jump stores its target as a name, so a target that matches no song gives null here and the
// caller has to handle it.
const Song* SongProgram::resolve_jump(const Jump& jump) const {
    return resolve_song(jump.target);
}
const Song* SongProgram::resolve_jump(std::string_view target) const {
    return resolve_song(target);
}

}  // namespace velorin
