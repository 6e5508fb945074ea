/*
 * Walks the parts of a layer, sound or song that refer to other entries by name and passes each
 * such name, with the map, to the single-string `rename`. The `SectionCodec` members at the end
 * only forward to these walks. A new model field that names an entry has to be added to the
 * matching walk, or it keeps the old name after an import.
 */
#include "song/track/format/rename.hpp"

#include <variant>

#include "song/track/format/codecs.hpp"

namespace velorin {

void rename(std::vector<std::string>& names, const RenameMap& map) {
    for (auto& name : names) velorin::rename(name, map);
}

namespace {

void rename_optional(std::optional<std::string>& name, const RenameMap& map) {
    // An absent name stays absent.
    if (name) velorin::rename(*name, map);
}

void rename_jump(Jump& jump, const RenameMap& map) {
    velorin::rename(jump.target, map);
    if (jump.transition) {
        velorin::rename(jump.transition->motif, map);
        velorin::rename(jump.transition->sound, map);
    }
}

}  // namespace

void rename_layer_references(Layer& layer, const RenameMap& map) {
    if (map.empty()) return;
    for (auto& note : layer.notes) velorin::rename(note.sound, map);
    for (auto& placed : layer.motifs) {
        velorin::rename(placed.motif, map);
        velorin::rename(placed.sound, map);
        rename_optional(placed.tuning, map);
        rename_optional(placed.snap, map);
    }
    for (auto& placed : layer.subtracks) {
        velorin::rename(placed.layer, map);
        rename_optional(placed.tuning, map);
        rename_optional(placed.snap, map);
    }
    rename_optional(layer.tuning, map);
    rename_optional(layer.scale, map);
    for (auto& effect : layer.effects) {
        // `get_if` gives null for the other effect kinds, which are left as they are.
        if (auto* preset = std::get_if<ReverbPresetEffect>(&effect))
            velorin::rename(preset->preset, map);
    }
}

void rename_sound_references(Sound& sound, const RenameMap& map) {
    if (map.empty()) return;
    for (auto& harmonic : sound.harmonics) {
        // Standard waveforms are never entries and keep their names.
        if (!is_standard_waveform(harmonic.waveform)) {
            velorin::rename(harmonic.waveform, map);
        }
    }
    for (auto& zone : sound.zones) {
        // With kick mapped to Drums::kick, the zone from `sample kick` changes, while the one from
        // `sample "kick.wav"` keeps its path.
        if (!zone.is_file) velorin::rename(zone.name, map);
    }
}

void rename_song_references(Song& song, const RenameMap& map) {
    if (map.empty()) return;
    // Picks the list overload above, as the argument is a vector of names.
    rename(song.layers, map);
    for (Jump& jump : song.jumps) rename_jump(jump, map);
    // A timed jump wraps an ordinary `Jump`, so both lists share one helper.
    for (JumpAt& timed : song.timed_jumps) rename_jump(timed.jump, map);
}

void SectionCodec<Sound>::rename_references(Sound& sound, const RenameMap& map) {
    rename_sound_references(sound, map);
}

void SectionCodec<Layer>::rename_references(Layer& layer, const RenameMap& map) {
    rename_layer_references(layer, map);
}

void SectionCodec<Song>::rename_references(Song& song, const RenameMap& map) {
    rename_song_references(song, map);
}

}  // namespace velorin
