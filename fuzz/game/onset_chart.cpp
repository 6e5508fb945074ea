// An onset cache the reader believes for its recording becomes the chart the
// game plays: every note on one of the four lanes, at a finite time inside
// the recording, in order, at every difficulty.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/chart/build.hpp"
#include "game/config.hpp"
#include "game/import/onset_cache.hpp"
#include "game/import/recording_song.hpp"
#include "store/difficulty.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    const auto analysis =
        recording::parse_cache(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!analysis || !recording::fits_recording(*analysis, analysis->length)) return 0;
    const Chart chart = recording::chart(analysis->onsets, "fuzz", analysis->length);
    if (chart.notes.size() != analysis->onsets.size()) std::abort();
    static const Config config = Config::builtin();
    for (const Difficulty difficulty : {Difficulty::easy, Difficulty::normal, Difficulty::hard}) {
        const Chart played = chart_for(chart, difficulty, config);
        float previous = 0.0f;
        for (const ChartNote& note : played.notes) {
            if (note.lane > 3 || !std::isfinite(note.time) || note.time < previous ||
                note.time > analysis->length)
                std::abort();
            previous = note.time;
        }
    }
    return 0;
}
