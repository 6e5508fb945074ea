/*
 * Turns configuration text into a list of instruments and looks them up by name. The text is read
 * twice: parse_pairs gives a map with keys such as "harp:fade", and a second pass over the lines
 * recovers the order of the headers, by which the map is then queried.
 */
#include <cmath>

#include "document/config_values.hpp"
#include "document/text.hpp"
#include "game/piano/instruments.hpp"
#include "io/propagate.hpp"

namespace velorin {

const std::string_view builtin_instruments =
    "# concert_piano\n"
    "label Concert Piano\n"
    "fade 8\n"
    "\n"
    "# grand_piano\n"
    "label Grand Piano\n"
    "fade 5\n"
    "\n"
    "# electric_piano\n"
    "label Electric Piano\n"
    "fade 3.5\n"
    "\n"
    "# harp\n"
    "label Harp\n"
    "fade 3\n"
    "\n"
    "# music_box\n"
    "label Music Box\n"
    "fade 2.5\n"
    "\n"
    "# organ\n"
    "label Organ\n"
    "fade 0\n"
    "\n"
    "# celesta\n"
    "label Celesta\n"
    "fade 2.5\n"
    "\n"
    "# koto\n"
    "label Koto\n"
    "fade 2.5\n";

[[nodiscard]] std::expected<std::vector<Instrument>, GameError> parse_instruments(
    std::string_view text) {
    VELORIN_TRY(map, parse_pairs(text));
    // The map is sorted; the order of the list is that of its headers.
    std::vector<std::string> names;
    for (const std::string_view line : split_lines(text)) {
        if (line.empty() || line.front() != '#') continue;
        std::size_t level = 0;
        while (level < line.size() && line[level] == '#') ++level;
        // Deeper headers are not instruments: "# harp" has level 1 and gives "harp", while "##
        // harp" has level 2.
        if (level != 1) continue;
        std::string name(trim(line.substr(level)));
        bool seen = false;
        for (const std::string& earlier : names) seen = seen || earlier == name;
        // A repeated header keeps its first place and yields one instrument.
        if (!seen) names.push_back(std::move(name));
    }
    std::vector<Instrument> list;
    for (const std::string& name : names) {
        const std::string label_key = name + ":label";
        const auto label = map->find(label_key);
        // One section without a label fails the whole list.
        if (label == map->end()) return std::unexpected(GameError{"missing key " + label_key});
        VELORIN_TRY(fade, number(*map, name + ":fade"));
        list.push_back(Instrument{name, label->second, *fade});
    }
    return list;
}

[[nodiscard]] std::expected<std::vector<Instrument>, GameError> instruments() {
    return parse_instruments(builtin_instruments);
}

// The result points into `list`, so it must not outlive the list or a change that moves its
// elements.
const Instrument* find(const std::vector<Instrument>& list, std::string_view name) {
    for (const Instrument& instrument : list) {
        if (instrument.name == name) return &instrument;
    }
    return nullptr;
}

}  // namespace velorin
