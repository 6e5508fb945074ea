#pragma once
// The --param NAME=VALUE values of render and play, checked against the
// parameters the song reads.
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "audio/effects/params.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin::track_tool {

[[nodiscard]] std::expected<std::pair<std::string, float>, std::string> parse_param(
    const std::string& text);

// The parameters a song reads: its own defaults, its tempo binding and the
// bindings of its layers (volume, pan, cutoff and bound filters).
std::set<std::string, std::less<>> song_params(const SongProgram& program, const Song& song);

// A --param the song never reads is a mistake: "unknown parameter 'x' (song
// 's' reads: a, b)" or "(song 's' reads no parameters)".
[[nodiscard]] std::expected<void, std::string> check_params(const SongProgram& program,
                                                            std::string_view name_of_song,
                                                            const Song& song,
                                                            const ParamValues& given);

}  // namespace velorin::track_tool
