// A looping Lead layer whose notes end before its loop does: the notes the
// player hears, in the offline mix and through the live player at the
// output rate, start where the unrolled chart puts them, repeat after repeat.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/player/song_player.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "audio/system/sound_system.hpp"
#include "game/chart/build.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

// The frames (of the left channel) where the sound rises above a threshold
// after a stretch of quiet: one per note of a short, percussive sound.
std::vector<double> onsets(const std::vector<float>& stereo, double rate) {
    const float threshold = 0.05f;
    const auto quiet = static_cast<std::size_t>(rate * 0.05);  // shorter than any gap
    std::vector<double> found;
    std::size_t below = quiet;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        if (std::fabs(stereo[2 * f]) < threshold) {
            ++below;
            continue;
        }
        if (below >= quiet) found.push_back(static_cast<double>(f));
        below = 0;
    }
    return found;
}

struct Case {
    const char* name;
    const char* tempo;
    const char* lead;
};

const Case cases[] = {
    {"a loop of four beats", "120", "@loop 4\nclick 0 0 0.25\nclick 1 0 0.25\nclick 2.5 0 0.25\n"},
    {"a loop of four beats after a skip of one", "120",
     "@loop 4 skip 1\nclick 0 0 0.25\nclick 1 0 0.25\nclick 2.5 0 0.25\n"},
    {"a loop of three beats at 100 bpm", "100", "@loop 3\nclick 0 0 0.25\nclick 0.75 0 0.25\n"},
};

std::shared_ptr<const SongProgram> program_for(const Case& c) {
    return shared_program_of(std::string("# Songs\n\n## main\ntempo ") + c.tempo +
                             "\nlength 16\nlayer Lead\n\n# Layers\n\n## Lead\n" + c.lead +
                             "\n# Sounds\n\n## click\nsine 1\n@attack 0.002\n@release 0.02\n");
}

// Each onset after the first lies as far after it as the chart's note does
// after the chart's first, within `frames`.
void expect_agreement(const Case& c, const std::vector<double>& heard, const Chart& chart,
                      double rate, double frames, const char* path) {
    std::vector<double> expected;
    for (const ChartNote& note : chart.notes) expected.push_back(note.time * rate);
    ASSERT_EQ(heard.size(), expected.size()) << c.name << " (" << path << ")";
    for (std::size_t k = 1; k < heard.size(); ++k) {
        EXPECT_NEAR(heard[k] - heard[0], expected[k] - expected[0], frames)
            << c.name << " (" << path << "), note " << k;
    }
}

TEST(LoopingLead, ItsSoundStartsWhereItsChartNotesAre) {
    for (const Case& c : cases) {
        const auto program = program_for(c);
        const auto chart = chart_from_layer(*program, "Lead", "t");
        ASSERT_TRUE(chart) << chart.error().display();
        ASSERT_GE(chart->notes.size(), 9u) << c.name << ": the loop repeats several times";

        SongRenderRequest request;
        request.song = "main";
        auto rendered = render_song(*program, request);
        ASSERT_TRUE(rendered) << rendered.error().display();
        auto frames = mix_frames(*rendered, 44100 * 60);
        ASSERT_TRUE(frames);
        expect_agreement(c, onsets(mix_song(*rendered, *frames), 44100.0), *chart, 44100.0, 1.0,
                         "offline mix");

        // The player through a sound system at 48000 Hz, pulled in 10 ms
        // blocks with an update after each, as the game's frames would.
        auto system = SoundSystem::offline(512);
        SongPlayer player(*system);
        SongRender render = player.prepare(program);
        ASSERT_TRUE(player.play_prepared(render).has_value()) << c.name;
        const auto song_frames = static_cast<std::size_t>(chart->length * output_rate);
        std::vector<float> out(2 * song_frames);
        for (std::size_t done = 0; done < song_frames; done += 480) {
            const std::size_t n = std::min<std::size_t>(480, song_frames - done);
            system->render(std::span(out.data() + 2 * done, 2 * n));
            ASSERT_TRUE(player.update().has_value());
        }
        player.stop();
        expect_agreement(c, onsets(out, output_rate), *chart, output_rate, 2.0, "live player");
    }
}

}  // namespace
}  // namespace velorin
