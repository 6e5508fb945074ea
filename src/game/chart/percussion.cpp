#include "game/chart/percussion.hpp"

#include <string>
#include <unordered_set>

#include "song/expand/program_index.hpp"
#include "song/model/layer.hpp"
#include "song/track/midi/sound_loudness.hpp"

namespace velorin {

namespace {

// Counts the sounds it meets; false as soon as one is not a drum. A layer
// placed again (or inside itself) is not walked twice.
bool only_drums(const ProgramIndex& index, const Layer& layer, std::size_t& sounds,
                std::unordered_set<const Layer*>& walked) {
    if (!walked.insert(&layer).second) return true;
    for (const Note& note : layer.notes) {
        if (!is_drum_sound(note.sound)) return false;
        ++sounds;
    }
    for (const MotifInstance& placed : layer.motifs) {
        if (!is_drum_sound(placed.sound)) return false;
        ++sounds;
    }
    for (const SubtrackInstance& placed : layer.subtracks) {
        const Layer* inner = index.find_layer(placed.layer);
        if (inner && !only_drums(index, *inner, sounds, walked)) return false;
    }
    return true;
}

}  // namespace

bool is_percussion(const ProgramIndex& index, const Layer& layer) {
    std::size_t sounds = 0;
    std::unordered_set<const Layer*> walked;
    return only_drums(index, layer, sounds, walked) && sounds > 0;
}

}  // namespace velorin
