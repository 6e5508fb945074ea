// What a piano run's backing keeps of the melody: the program it renders per
// setting, the sound it makes (the melody gone, at −12 dB, or as written),
// the keys the player presses heard in its place, and a render per choice.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "game/piano/backing.hpp"
#include "game_fixture.hpp"
#include "support/program_text.hpp"
#include "support/tone_level.hpp"

namespace velorin::testing {
namespace {

// The melody (440 Hz) from 1 s to 2 s over a pad (220 Hz) of the whole song;
// a second song plays the melody again, and the song states no length.
const std::string backing_song =
    "# Meta\ntitle Backing\n\n# Songs\n## main\ntempo 60\nlayer Lead\nlayer Pad\njump again\n\n"
    "## again\ntempo 60\nlength 3\nlayer Pad\nlayer Lead\n\n"
    "# Layers\n## Lead\n@volume 0.8\nsine 1 0 1\n\n## Pad\nsine 0 -12 3\n";

constexpr double melody_hz = 440.0;
constexpr double pad_hz = 220.0;

const std::vector<std::string>& layers_of(const SongProgram& program, const std::string& song) {
    return program.resolve_song(song)->layers;
}

TEST(Backing, EachSettingShapesTheProgram) {
    const SongProgram written = program_of(backing_song);
    ASSERT_EQ(written.song_length("main"), 3.0f);

    SongProgram off = written;
    shape_backing(off, MelodyInBacking::off);
    for (const char* song : {"main", "again"}) {
        EXPECT_EQ(layers_of(off, song), std::vector<std::string>{"Pad"}) << song;
        // Its length stays what the melody made it.
        EXPECT_EQ(off.song_length(song), 3.0f) << song;
    }

    SongProgram quiet = written;
    shape_backing(quiet, MelodyInBacking::quiet);
    EXPECT_EQ(layers_of(quiet, "main"), layers_of(written, "main"));
    EXPECT_NEAR(std::get<float>(quiet.resolve_layer("Lead")->volume), 0.8f * 0.2511886f, 1e-6f);
    EXPECT_EQ(std::get<float>(quiet.resolve_layer("Pad")->volume), 1.0f);

    SongProgram on = written;
    shape_backing(on, MelodyInBacking::on);
    EXPECT_TRUE(on.document == written.document);

    // A melody whose volume follows a parameter keeps following it, quieter.
    SongProgram bound = program_of(
        "# Songs\n## main\ntempo 60\nlayer Lead\n\n# Layers\n## Lead\n@volume param level 0.5\n"
        "sine 0 0 1\n");
    ASSERT_TRUE(std::holds_alternative<VolumeBinding>(bound.resolve_layer("Lead")->volume));
    shape_backing(bound, MelodyInBacking::quiet);
    EXPECT_NEAR(std::get<VolumeBinding>(bound.resolve_layer("Lead")->volume).scale,
                0.5f * 0.2511886f, 1e-6f);
}

// The melody's and the pad's levels in the backing's mix, during the melody.
std::pair<double, double> backing_levels(MelodyInBacking melody) {
    SongProgram program = program_of(backing_song);
    shape_backing(program, melody);
    SongRenderRequest request;
    request.song = "main";
    auto rendered = render_song(program, request);
    EXPECT_TRUE(rendered.has_value());
    if (!rendered) return {0.0, 0.0};
    const std::vector<float> mixed = mix_song(*rendered, 3 * 44100);
    return {tone_level(mixed, 44100, melody_hz, 48510, 35280),
            tone_level(mixed, 44100, pad_hz, 48510, 35280)};
}

TEST(Backing, TheMixHasTheMelodyGoneQuietOrAsWritten) {
    const auto [melody_on, pad_on] = backing_levels(MelodyInBacking::on);
    ASSERT_GT(melody_on, 0.1);
    ASSERT_GT(pad_on, 0.1);
    struct Case {
        MelodyInBacking melody;
        double melody_gain;  // of the melody as written
    };
    for (const Case c : {Case{MelodyInBacking::off, 0.0}, Case{MelodyInBacking::quiet, 0.2512},
                         Case{MelodyInBacking::on, 1.0}}) {
        const auto [melody, pad] = backing_levels(c.melody);
        EXPECT_NEAR(melody / melody_on, c.melody_gain, 0.01) << static_cast<int>(c.melody);
        EXPECT_NEAR(pad / pad_on, 1.0, 1e-3) << static_cast<int>(c.melody);
    }
}

// A piano run of the backing song with sound, the melody's key pressed from
// 1 s to 1.5 s when `play`; the melody's and the pad's levels heard while
// the melody is due (1.1 s to 1.4 s of the song).
class BackingRun : public GameTest {
  protected:
    std::pair<double, double> heard_levels(MelodyInBacking melody, bool play) {
        Settings settings = Settings::defaults();
        settings.melody_in_backing = melody;
        SaveDir(root_ / "save").save_settings(settings);
        std::vector<songs::LibrarySong> list{song("backing.track", backing_song)};
        Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"), offline_audio);
        g.set_all_modes(SongMode::Piano);
        g.start_song(0);
        g.audio()->prepared()->wait();
        const Key key = key_playing(g.run().session()->piano()->judge().notes().front().key);
        SoundRun run(g);
        while (!g.audio()->playing()) run.step();
        run.recording = true;
        while (g.run().song_time() < 1.0f) run.step();
        if (play) g.handle_key(key, true);
        while (g.run().song_time() < 1.5f) run.step();
        g.handle_key(key, false);
        run.step();
        // The recording began with the song: frame f is song time f / 48000.
        return {tone_level(run.output, 48000, melody_hz, 52800, 14400),
                tone_level(run.output, 48000, pad_hz, 52800, 14400)};
    }
};

TEST_F(BackingRun, WithTheMelodyOffOnlyTheKeysPlayedAreHeard) {
    const auto [melody_on, pad_on] = heard_levels(MelodyInBacking::on, false);
    const auto [melody_off, pad_off] = heard_levels(MelodyInBacking::off, false);
    const auto [quiet, pad_quiet] = heard_levels(MelodyInBacking::quiet, false);
    const auto [played, pad_played] = heard_levels(MelodyInBacking::off, true);
    ASSERT_GT(pad_on, 0.05);
    EXPECT_GT(melody_on, 0.1);
    EXPECT_LT(melody_off, 0.01 * melody_on);
    EXPECT_NEAR(quiet / melody_on, 0.2512, 0.02);
    EXPECT_GT(played, 0.1 * melody_on);
    for (const double pad : {pad_off, pad_quiet, pad_played}) EXPECT_NEAR(pad / pad_on, 1.0, 0.02);
}

TEST_F(BackingRun, ThePreparedSongFollowsTheChoice) {
    Settings settings = Settings::defaults();
    SaveDir(root_ / "save").save_settings(settings);
    std::vector<songs::LibrarySong> list{song("backing.track", backing_song)};
    Game g(Config::builtin(), {}, std::move(list), SaveDir(root_ / "save"), offline_audio);
    g.set_all_modes(SongMode::Piano);
    g.start_song(0);
    const auto off = g.audio()->prepared()->program();
    EXPECT_EQ(layers_of(*off, "main"), std::vector<std::string>{"Pad"});
    g.restart();  // the same choice: the render is kept
    EXPECT_EQ(g.audio()->prepared()->program(), off);
    g.adjust_setting(Setting::MelodyInBacking, +1);
    g.adjust_setting(Setting::MelodyInBacking, +1);
    ASSERT_EQ(g.menu().settings().melody_in_backing, MelodyInBacking::on);
    g.restart();
    EXPECT_NE(g.audio()->prepared()->program(), off);
    EXPECT_EQ(layers_of(*g.audio()->prepared()->program(), "main"),
              (std::vector<std::string>{"Lead", "Pad"}));
    // Lanes runs play the song as written whatever the choice.
    g.adjust_setting(Setting::MelodyInBacking, +1);
    ASSERT_EQ(g.menu().settings().melody_in_backing, MelodyInBacking::off);
    g.set_all_modes(SongMode::Lanes);
    g.start_song(0);
    EXPECT_EQ(layers_of(*g.audio()->prepared()->program(), "main"),
              (std::vector<std::string>{"Lead", "Pad"}));
}

}  // namespace
}  // namespace velorin::testing
