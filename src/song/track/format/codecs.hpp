#pragma once
// How each entry type of a track document is read, written and renamed: the
// section codecs of the track format. The readers define `parse`, the track
// writer `serialize`, and the reference graph `rename_references` (the names
// of other entries an entry uses, rewritten when an aliased import qualifies
// colliding names). Parse errors carry the line inside the entry.
#include <expected>
#include <string>

#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/text.hpp"
#include "song/model/layer.hpp"
#include "song/model/motif.hpp"
#include "song/model/sample.hpp"
#include "song/model/song.hpp"
#include "song/model/song_entries.hpp"
#include "song/model/sound.hpp"
#include "song/model/tuning.hpp"

namespace velorin {

// An entry that refers to no other entry: renaming leaves it as it is.
struct NoReferences {
    template <class T>
    static void rename_references(T&, const RenameMap&) {}
};

template <>
struct SectionCodec<Sound> {
    [[nodiscard]] static std::expected<Sound, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Sound& sound);
    // Drawn-wave names of harmonics and sample names of zones.
    static void rename_references(Sound& sound, const RenameMap& map);
};

template <>
struct SectionCodec<Sample> : NoReferences {
    [[nodiscard]] static std::expected<Sample, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Sample& sample);
};

template <>
struct SectionCodec<Layer> {
    [[nodiscard]] static std::expected<Layer, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Layer& layer);
    // Sounds, motifs, subtracks, tunings, scales and reverb presets it uses.
    static void rename_references(Layer& layer, const RenameMap& map);
};

template <>
struct SectionCodec<Tuning> : NoReferences {
    [[nodiscard]] static std::expected<Tuning, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Tuning& tuning);
};

template <>
struct SectionCodec<Scale> : NoReferences {
    [[nodiscard]] static std::expected<Scale, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Scale& scale);
};

template <>
struct SectionCodec<Song> {
    [[nodiscard]] static std::expected<Song, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Song& song);
    // Layer names, jump targets and the motif and sound of jump transitions.
    static void rename_references(Song& song, const RenameMap& map);
};

template <>
struct SectionCodec<Motif> : NoReferences {
    [[nodiscard]] static std::expected<Motif, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Motif& motif);
};

template <>
struct SectionCodec<Snapshot> : NoReferences {
    [[nodiscard]] static std::expected<Snapshot, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Snapshot& snapshot);
};

template <>
struct SectionCodec<SubtitleTrack> : NoReferences {
    [[nodiscard]] static std::expected<SubtitleTrack, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const SubtitleTrack& track);
};

template <>
struct SectionCodec<Wave> : NoReferences {
    [[nodiscard]] static std::expected<Wave, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const Wave& wave);
};

template <>
struct SectionCodec<ReverbPreset> : NoReferences {
    [[nodiscard]] static std::expected<ReverbPreset, ParseError> parse(const Lines& lines);
    static void serialize(std::string& out, const ReverbPreset& preset);
};

}  // namespace velorin
