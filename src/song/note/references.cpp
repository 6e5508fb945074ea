/*
 * Passes the sound or layer itself, with the rename map, to the shared renaming functions.
 */
#include "song/note/layer.hpp"
#include "song/note/sound.hpp"
#include "song/track/graph/rename.hpp"

namespace velorin {

void Sound::rename_references(const RenameMap& map) {
    rename_sound_references(*this, map);
}

void Layer::rename_references(const RenameMap& map) {
    rename_layer_references(*this, map);
}

}  // namespace velorin
