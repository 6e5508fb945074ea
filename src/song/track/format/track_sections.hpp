#pragma once
// The typed sections of a track document, held and written in this order,
// each entry read and written through its codec (codecs.hpp).
#include <expected>
#include <string_view>
#include <tuple>

#include "document/block.hpp"
#include "document/document.hpp"
#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/section_list.hpp"
#include "document/section_set.hpp"
#include "song/model/layer.hpp"
#include "song/model/motif.hpp"
#include "song/model/sample.hpp"
#include "song/model/song.hpp"
#include "song/model/song_entries.hpp"
#include "song/model/sound.hpp"
#include "song/model/tuning.hpp"
#include "song/track/format/codecs.hpp"

namespace velorin {

struct TrackSections : SectionSet<TrackSections> {
    SectionList<Song> songs{"Songs"};
    SectionList<Layer> layers{"Layers"};
    SectionList<Sound> sounds{"Sounds"};
    SectionList<Sample> samples{"Samples"};
    SectionList<Tuning> tunings{"Tunings"};
    SectionList<Scale> scales{"Scales"};
    SectionList<Wave> waves{"Waves"};
    SectionList<SubtitleTrack> subtitles{"Subtitles"};
    SectionList<Motif> motifs{"Motifs"};
    SectionList<Snapshot> snapshots{"Snapshots"};
    SectionList<ReverbPreset> reverb{"Reverb"};

    auto lists() {
        return std::tie(songs, layers, sounds, samples, tunings, scales, waves, subtitles, motifs,
                        snapshots, reverb);
    }
    auto lists() const {
        return std::tie(songs, layers, sounds, samples, tunings, scales, waves, subtitles, motifs,
                        snapshots, reverb);
    }

    // As the generic set does, then every layer takes its entry's name.
    [[nodiscard]] std::expected<bool, ParseError> try_parse_into(const Block& block);
    void apply_renames(const RenameMap& map);

    bool operator==(const TrackSections&) const = default;

  private:
    // Every layer from index `from` on takes its entry's name.
    void sync_layer_names(std::size_t from = 0);
};

using TrackDocument = Document<TrackSections>;

// Parses a track document (no import resolution).
[[nodiscard]] std::expected<TrackDocument, ParseError> parse_track(std::string_view text);

}  // namespace velorin
