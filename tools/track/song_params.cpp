/*
 * Turns the text of --param options into names and finite numbers, and refuses names that the
 * chosen song does not read. A caller parses each option first, gathers the pairs in a map and
 * then checks that map once the song is known. The check collects names from the song and its
 * layers, and lists them in its message so that a misspelt name is easy to correct.
 */
#include "song_params.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <variant>

#include "song/track/format/values.hpp"

namespace velorin::track_tool {

[[nodiscard]] std::expected<std::pair<std::string, float>, std::string> parse_param(
    const std::string& text) {
    // The first equals sign divides the text, so "a=b=1" is name "a" with value "b=1", which then
    // fails as a number.
    const auto equals = text.find('=');
    const auto bad = [&] {
        return fmt::format("--param takes NAME=VALUE, got '{}'", track::excerpt(text));
    };
    // Refuses "gain", "=1" and "gain=": the sign must be there with something on both sides.
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return std::unexpected(bad());
    float value = 0.0f;
    const char* first = text.data() + equals + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Stopping short of the end refuses "1.5x". The finite test is needed because from_chars also
    // accepts "inf" and "nan".
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::unexpected(bad());
    return std::pair{text.substr(0, equals), value};
}

std::set<std::string, std::less<>> song_params(const SongProgram& program, const Song& song) {
    // A set, since several bindings may share one parameter; its sorted order also gives the
    // message in check_params a stable list.
    std::set<std::string, std::less<>> names;
    for (const auto& [name, value] : song.params) names.insert(name);
    if (song.tempo_binding) names.insert(song.tempo_binding->param);
    for (const std::string& layer_name : song.layers) {
        const Layer* layer = program.resolve_layer(layer_name);
        // A layer name that does not resolve adds no parameters and is no error here.
        if (!layer) continue;
        if (const auto* volume = std::get_if<VolumeBinding>(&layer->volume))
            names.insert(volume->param);
        if (const auto* pan = std::get_if<PanBinding>(&layer->pan)) names.insert(pan->param);
        if (layer->cutoff) names.insert(layer->cutoff->param);
        for (const Effect& effect : layer->effects) {
            if (const auto* low = std::get_if<BoundLowpassEffect>(&effect))
                names.insert(low->param);
            if (const auto* high = std::get_if<BoundHighpassEffect>(&effect))
                names.insert(high->param);
        }
    }
    return names;
}

[[nodiscard]] std::expected<void, std::string> check_params(const SongProgram& program,
                                                            std::string_view name_of_song,
                                                            const Song& song,
                                                            const ParamValues& given) {
    const auto known = song_params(program, song);
    // The first unknown name ends the check, so one mistake is reported at a time.
    for (const auto& [name, value] : given) {
        if (known.contains(name)) continue;
        std::string list;
        for (const std::string& k : known) list += (list.empty() ? "" : ", ") + track::excerpt(k);
        const std::string song_name = track::excerpt(name_of_song);
        return std::unexpected(
            known.empty() ? fmt::format("unknown parameter '{}' (song '{}' reads no parameters)",
                                        track::excerpt(name), song_name)
                          : fmt::format("unknown parameter '{}' (song '{}' reads: {})",
                                        track::excerpt(name), song_name, list));
    }
    return {};
}

}  // namespace velorin::track_tool
