#include "game/import/recording_song.hpp"

#include <fmt/format.h>

#include <cmath>
#include <system_error>
#include <vector>

#include "document/text.hpp"
#include "game/chart/float_text.hpp"
#include "game/chart/lanes.hpp"
#include "io/propagate.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin::recording {

namespace {

// The song lasts at least this long, so a click of a recording still plays.
constexpr float min_length = 1.0f;

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be negative
// there and pass for control characters.
bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

}  // namespace

[[nodiscard]] std::expected<std::string, GameError> program_text(const std::filesystem::path& path,
                                                                 float length) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    const std::string text = absolute.string();
    // The document is text: a path that is not UTF-8 cannot be written in it.
    if (!is_valid_utf8(text))
        return std::unexpected(GameError{"the file path is not valid UTF-8 text"});
    if (text.find('"') != std::string::npos)
        return std::unexpected(GameError{"the file path contains a quote"});
    for (const char c : text) {
        if (is_control(c))
            return std::unexpected(GameError{"the file path contains a control character"});
    }
    const std::string seconds =
        shortest_float(std::isfinite(length) && length > min_length ? length : min_length);
    // Each channel plays as a layer of its own, panned to its side, so a
    // stereo recording keeps its stereo (a mono one plays its one channel on
    // both sides).
    return fmt::format(
        "# Songs\n\n## recording\ntempo 60\nlength {0}\nlayer Recording\nlayer Recording right\n\n"
        "# Sounds\n\n## recording\nsample \"{1}\" channel 1\n\n"
        "## recording_right\nsample \"{1}\" channel 2\n\n"
        "# Layers\n\n## Recording\n@pan -1\nrecording 0 0 {0}\n\n"
        "## Recording right\n@pan 1\nrecording_right 0 0 {0}\n",
        seconds, text);
}

[[nodiscard]] std::expected<SongProgram, GameError> program(const std::filesystem::path& path,
                                                            float length) {
    VELORIN_TRY(text, program_text(path, length));
    const NamedSource sources[] = {{std::string(program_name), std::move(*text)}};
    auto loaded = SongProgram::from_sources(program_name, sources);
    if (!loaded) return std::unexpected(loaded.error());
    // The player refuses a song past the length limit: so does the library.
    if (auto seconds = checked_song_seconds(*loaded, loaded->entry); !seconds)
        return std::unexpected(std::move(seconds.error()));
    return std::move(*loaded);
}

Chart chart(std::span<const Onset> onsets, std::string title, float length) {
    std::vector<float> pitches;
    pitches.reserve(onsets.size());
    for (const Onset& onset : onsets) pitches.push_back(onset.pitch);
    // Lanes are assigned from all pitches at once and come back in the same order, so lanes[i]
    // belongs to onsets[i].
    const std::vector<std::uint32_t> lanes = assign_lanes(pitches);
    Chart made{std::move(title), {}, length};
    made.notes.reserve(onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        made.notes.push_back(ChartNote{lanes[i], onsets[i].time, onsets[i].pitch});
    }
    return made;
}

}  // namespace velorin::recording
