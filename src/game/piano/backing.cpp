#include "game/piano/backing.hpp"

#include <algorithm>
#include <variant>

#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

// A song's length comes from its layers when it states none: it is fixed
// before the melody goes, so that the backing ends, loops and jumps where
// the song does.
void drop_melody(SongProgram& program) {
    for (auto& entry : program.document.sections.songs.entries) {
        std::vector<std::string>& layers = entry.value.layers;
        if (std::find(layers.begin(), layers.end(), chart_layer) == layers.end()) continue;
        if (!entry.value.length) entry.value.length = program.song_length(entry.name);
        std::erase(layers, chart_layer);
    }
}

void quieten_melody(SongProgram& program) {
    Layer* lead = program.document.sections.layers.get(chart_layer);
    if (!lead) return;
    if (auto* fixed = std::get_if<float>(&lead->volume)) {
        *fixed *= quiet_melody_gain;
    } else {
        std::get<VolumeBinding>(lead->volume).scale *= quiet_melody_gain;
    }
}

}  // namespace

void shape_backing(SongProgram& program, MelodyInBacking melody) {
    switch (melody) {
        case MelodyInBacking::off:
            drop_melody(program);
            return;
        case MelodyInBacking::quiet:
            quieten_melody(program);
            return;
        case MelodyInBacking::on:
            return;
    }
}

std::string_view backing_key(MelodyInBacking melody) {
    switch (melody) {
        case MelodyInBacking::off:
            return "melody off";
        case MelodyInBacking::quiet:
            return "melody quiet";
        case MelodyInBacking::on:
            return "";
    }
    return "";
}

}  // namespace velorin
