/*
 * Supplies the fallback sounds of piano mode and puts a chosen one into a song. sound_bank parses
 * the bank text and adds the concert piano, merged_sounds lays the song's own sounds over that
 * bank, and apply_to_song stores the result in the program before walking the layers from the
 * chart layer down. song_default reads the song's own wish from its tags and changes nothing.
 */
#include <algorithm>
#include <unordered_set>

#include "document/text.hpp"
#include "game/chart/build.hpp"
#include "game/piano/instruments.hpp"
#include "io/propagate.hpp"
#include "song/track/format/track_sections.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

const std::string_view piano_bank_text =
    "# Meta\n"
    "\n"
    "@title Piano Mode Instruments\n"
    "\n"
    "## Description\n"
    "\n"
    "Fallback sounds for piano mode, named like the music sounds of the assets: a song's own sound "
    "of the "
    "same name wins. How long a held key rings is set in the instrument list. The concert piano "
    "is built into the synthesiser and comes first.\n"
    "\n"
    "# Sounds\n"
    "\n"
    "## grand_piano\n"
    "sine 0.7\n"
    "triangle 0.25\n"
    "sine@2 0.15\n"
    "sine@3 0.05\n"
    "attack 0.003\n"
    "release 0.9 ease-out\n"
    "filter 1500 3000 0.7 ease-out\n"
    "volume 0.5\n"
    "\n"
    "## electric_piano\n"
    "sine 1\n"
    "sine@2 0.18\n"
    "sine@7 0.04\n"
    "attack 0.004\n"
    "release 0.6 ease-out\n"
    "tremolo 5 0.18\n"
    "volume 0.42\n"
    "\n"
    "## harp\n"
    "triangle 0.6\n"
    "sine 0.5\n"
    "sine@2 0.22\n"
    "sine@3 0.06\n"
    "attack 0.002\n"
    "release 1.4 ease-out\n"
    "filter 2200 2000 0.4 ease-out\n"
    "volume 0.45\n"
    "\n"
    "## music_box\n"
    "sine 1\n"
    "sine@3 0.32\n"
    "sine@5.4 0.12\n"
    "attack 0.001\n"
    "release 1.6 ease-out\n"
    "volume 0.3\n"
    "\n"
    "## organ\n"
    "sine 1\n"
    "sine@2 0.55\n"
    "sine@3 0.3\n"
    "sine@4 0.2\n"
    "sine@0.5 0.35\n"
    "attack 0.02\n"
    "release 0.1\n"
    "volume 0.22\n"
    "\n"
    "## celesta\n"
    "sine 1\n"
    "sine@2 0.4\n"
    "sine@4 0.14\n"
    "attack 0.002\n"
    "release 1.1 ease-out\n"
    "volume 0.34\n"
    "\n"
    "## koto\n"
    "triangle 0.7\n"
    "sine 0.4\n"
    "sine@2 0.25\n"
    "sine@4 0.08\n"
    "attack 0.002\n"
    "release 1 ease-out\n"
    "volume 0.42\n";

[[nodiscard]] std::expected<SectionList<Sound>, GameError> sound_bank() {
    auto document = parse_track(piano_bank_text);
    if (!document) return std::unexpected(document.error());
    SectionList<Sound> sounds = std::move(document->sections.sounds);
    // The concert piano has no section in the text above; it is made in code and put in front of
    // the parsed sounds.
    sounds.entries.insert(sounds.entries.begin(), Named<Sound>{std::string(concert_piano_name),
                                                               concert_piano(), std::nullopt});
    return sounds;
}

[[nodiscard]] std::expected<SectionList<Sound>, GameError> merged_sounds(
    const SongProgram& program) {
    VELORIN_TRY(bank, sound_bank());
    // The merge starts from a copy of the song's sounds because the entries already there win;
    // starting from the bank would reverse that.
    SectionList<Sound> merged = program.document.sections.sounds;
    merged.merge_first_wins(std::move(*bank));
    return merged;
}

std::optional<std::string> song_default(const SongProgram& program) {
    constexpr std::string_view prefix = "sound:";
    for (const std::string& tag : program.document.meta.tags) {
        if (!tag.starts_with(prefix)) continue;
        std::string name(trim(std::string_view(tag).substr(prefix.size())));
        // The first tag with the prefix decides: "sound: harp" gives "harp", and a blank "sound:"
        // gives nothing even if a later tag names a sound.
        if (name.empty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

[[nodiscard]] std::expected<void, GameError> apply_to_song(SongProgram& program,
                                                           std::string_view sound) {
    // Both failures are found before anything changes: the program is left as it was.
    auto& layers = program.document.sections.layers;
    if (!layers.get(chart_layer))
        return std::unexpected(GameError{"no " + std::string(chart_layer) + " layer"});
    VELORIN_TRY(merged, merged_sounds(program));
    program.document.sections.sounds = std::move(*merged);

    // Layers still to visit. The walk uses a list instead of recursion, and `seen` lets a layer in
    // once, so layers that place each other cannot keep it running.
    std::vector<std::string> pending{std::string(chart_layer)};
    std::unordered_set<std::string> seen{std::string(chart_layer)};
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        Layer* layer = layers.get(name);
        // A placement may name a layer the program does not have; it is passed over without an
        // error.
        if (!layer) continue;
        for (Note& note : layer->notes) note.sound = std::string(sound);
        // The sound is set on the placement, not on the motif's notes. Subtrack placements get
        // none; the layers they name are visited instead and edited in place, so such a layer
        // changes wherever it is placed.
        for (MotifInstance& placement : layer->motifs) placement.sound = std::string(sound);
        for (const SubtrackInstance& placement : layer->subtracks) {
            if (seen.insert(placement.layer).second) pending.push_back(placement.layer);
        }
    }
    return {};
}

}  // namespace velorin
