#pragma once
// A recording as a song: a generated track document that plays the file as
// one long sample, and a chart made from its onsets.
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "audio/analysis/onsets.hpp"
#include "game/chart/chart.hpp"
#include "game/game_error.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin::recording {

// The name the generated document is loaded under.
inline constexpr std::string_view program_name = "recording.track";

// The generated document's text for the recording at `path` (made absolute
// when possible), lasting max(length, 1) seconds: its left and right
// channels as two layers panned to their sides. The path is written between
// double quotes on a line of its own, so a path holding a quote ("the file
// path contains a quote") or a control character such as a line break ("the
// file path contains a control character") is refused, and so is one that is
// not UTF-8 ("the file path is not valid UTF-8 text").
[[nodiscard]] std::expected<std::string, GameError> program_text(const std::filesystem::path& path,
                                                                 float length);

// The generated document loaded as a song program; its parse error is
// returned as text.
[[nodiscard]] std::expected<SongProgram, GameError> program(const std::filesystem::path& path,
                                                            float length);

// One chart note per onset, at the onset's time, with lanes spread by the
// onsets' pitches as for any chart; `title` and `length` are kept as given.
Chart chart(std::span<const Onset> onsets, std::string title, float length);

}  // namespace velorin::recording
