/*
 * Works out how long a song plays: its stated length if it has one, otherwise where its layers
 * end.
 */
#include <vector>

#include "song/expand/expand.hpp"
#include "song/expand/range_ends.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

std::optional<float> SongProgram::song_length(std::string_view name) const {
    const Song* song = resolve_song(name);
    if (song == nullptr) return std::nullopt;
    if (song->length) return later(0.0f, *song->length);  // a negative length plays nothing
    // Only the search through the layers needs the index, so a stated length returns before it is
    // built.
    const ProgramIndex index(*this);
    std::vector<const Layer*> layers;
    layers.reserve(song->layers.size());
    for (const std::string& layer_name : song->layers) {
        // A layer name that is not found adds nothing to the length.
        if (const Layer* layer = index.find_layer(layer_name)) layers.push_back(layer);
    }
    return layers_end(index, layers);
}

}  // namespace velorin
