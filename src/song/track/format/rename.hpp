#pragma once
// Rewriting the names an entry uses when imported entries are renamed under
// an alias ("Drums::kick"), so the imported material keeps pointing at its
// own sounds, layers, motifs and the rest.
#include <string>
#include <vector>

#include "document/section.hpp"
#include "song/model/layer.hpp"
#include "song/model/song.hpp"
#include "song/model/sound.hpp"

namespace velorin {

// Every name of the list that the map renames.
void rename(std::vector<std::string>& names, const RenameMap& map);

// Sounds of notes and motif placements; motifs, layers, tunings and snap
// scales of placements; the layer's own tuning and scale; reverb presets of
// its effects.
void rename_layer_references(Layer& layer, const RenameMap& map);

// Drawn waves named by harmonics and sample entries named by sample zones
// (quoted file paths are not names and stay).
void rename_sound_references(Sound& sound, const RenameMap& map);

// Layer names, jump targets and the motif and sound of jump transitions.
void rename_song_references(Song& song, const RenameMap& map);

}  // namespace velorin
