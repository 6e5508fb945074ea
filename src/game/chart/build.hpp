#pragma once
// Building the chart of a song program: the notes of one layer, merged,
// timed by the entry song's tempo and spread over the lanes.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/chart/chart.hpp"
#include "game/config.hpp"
#include "game/game_error.hpp"
#include "song/model/tempo.hpp"
#include "store/difficulty.hpp"

namespace velorin {

struct SongProgram;

// The layer every chart is built from by convention.
inline constexpr std::string_view chart_layer = "Lead";

// The entry song's length in beats and its tempo.
struct EntryTiming {
    float length = 0;  // beats
    Tempo tempo;
};
[[nodiscard]] std::expected<EntryTiming, GameError> entry_timing(const SongProgram& program);

// The chart of the program's "Lead" layer; `name` is the title when the
// document has none.
[[nodiscard]] std::expected<Chart, GameError> chart_from_program(const SongProgram& program,
                                                                 std::string_view name);

// The chart of the named layer; a looping layer is unrolled over the song.
[[nodiscard]] std::expected<Chart, GameError> chart_from_layer(const SongProgram& program,
                                                               std::string_view layer,
                                                               std::string_view name);

// The layer of the entry song that makes the fullest chart, if any has notes.
std::optional<std::string> pick_layer(const SongProgram& program, std::string_view name);

// The chart of a loaded song file, honouring its chart settings file.
[[nodiscard]] std::expected<Chart, GameError> program_chart(const std::filesystem::path& path,
                                                            const SongProgram& program);

// The chart to play at `difficulty`: thinned by the difficulty's gap, if it has one.
Chart chart_for(const Chart& chart, Difficulty difficulty, const Config& config);

// The title a song file is known by when its document has none: the file stem,
// or "song" when the stem is not valid text.
std::string song_name(const std::filesystem::path& path);

}  // namespace velorin
