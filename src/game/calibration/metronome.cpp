/*
 * Writes the click track as document text and loads it through the ordinary song loader, so the
 * clicks are rendered like any other song. Each click sits on its own whole beat, which is what
 * makes click_time agree with the sound.
 */
#include "game/calibration/metronome.hpp"

#include <fmt/format.h>

#include <array>

namespace velorin::metronome {
namespace {

constexpr std::string_view source_name = "metronome.track";
// A bright, dry tick: its attack is what the ear times.
constexpr std::string_view click_sound =
    "## click\nsine 1\nsine@2.7 0.35\n@attack 0.001\n@decay 0.06 ease-out\n@volume 0.7\n";
// Seven above the measured pitch, which makes the fifth.
constexpr int count_in_pitch = 26;
constexpr int measured_pitch = 19;
constexpr double click_beats = 0.1;

}  // namespace

std::string track_text() {
    std::string text = fmt::format(
        "# Meta\n\n@title Metronome\n\n# Songs\n\n## clicks\ntempo {}\nlength {}\nlayer Clicks\n\n"
        "# Sounds\n\n{}\n# Layers\n\n## Clicks\n",
        bpm, clicks, click_sound);
    for (std::size_t i = 0; i < clicks; ++i) {
        // Clicks 0 to 3 get the count-in pitch, 4 to 27 the measured one.
        const int pitch = i < count_in_clicks ? count_in_pitch : measured_pitch;
        text += fmt::format("click {} {} {}\n", i, pitch, click_beats);
    }
    return text;
}

std::expected<SongProgram, GameError> program() {
    const std::array<NamedSource, 1> sources{NamedSource{std::string(source_name), track_text()}};
    auto loaded = SongProgram::from_sources(source_name, sources);
    if (!loaded) return std::unexpected(loaded.error());
    return std::move(*loaded);
}

}  // namespace velorin::metronome
