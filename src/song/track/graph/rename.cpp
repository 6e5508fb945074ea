/*
 * Applies a rename map in place to the name fields of layers and sounds. Both reference walkers
 * leave at once on an empty map and otherwise hand one string at a time to the single-name
 * overload of `rename`; optional fields go through a helper that skips unset ones.
 */
#include "song/track/graph/rename.hpp"

#include <variant>

namespace velorin {

void rename(std::vector<std::string>& names, const RenameMap& map) {
    // The qualified call keeps argument-dependent lookup out, which for a std::string argument
    // could also bring in std::rename.
    for (auto& name : names) velorin::rename(name, map);
}

namespace {

void rename_optional(std::optional<std::string>& name, const RenameMap& map) {
    if (name) velorin::rename(*name, map);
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
        // Effects are a variant; get_if gives null for the other kinds, which pass through
        // unchanged.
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
        if (!zone.is_file) velorin::rename(zone.name, map);
    }
}

}  // namespace velorin
