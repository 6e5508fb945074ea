// The song player driven through a sound system without a device: the song
// clock and the output latency, pause, parameter bindings, failures, and the
// jumps between songs (play counts, mid-song jumps, tempo carry).
#include "audio/player/song_player.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/player/playback.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

double seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

// A player over an offline system, pulled in blocks of 480 frames (10 ms)
// with an update after each, as the game's frames would.
struct Rig {
    // Must stay above player: members are initialised in the order of declaration, and player is
    // built from *system. Destruction runs the other way, so the player goes before the system it
    // refers to.
    std::unique_ptr<SoundSystem> system;
    SongPlayer player;
    std::vector<float> block = std::vector<float>(480 * 2);

    explicit Rig(std::uint32_t buffer = 512)
        : system(SoundSystem::offline(buffer)), player(*system) {}

    // An ASSERT that fails here returns from this helper only; the calling test carries on with a
    // song that did not start.
    void play(const std::shared_ptr<const SongProgram>& program) {
        SongRender render = player.prepare(program);
        auto started = player.play_prepared(render);
        ASSERT_TRUE(started.has_value()) << started.error().display();
    }
    // One 10 ms step; the largest magnitude it produced.
    float step() {
        // Output first, then the update, so that the player sees the frames this block has just
        // consumed. An error from the update fails the test, so tests that expect one must not use
        // step.
        system->render(block);
        auto updated = player.update();
        EXPECT_TRUE(updated.has_value()) << updated.error().display();
        float peak = 0.0f;
        for (float s : block) peak = std::max(peak, std::fabs(s));
        return peak;
    }
    // Returns the largest peak of all the steps, so exactly 0 means that every sample was silent.
    // The time is a sum of 0.01s, whose rounding can add one step.
    float run(double output_seconds) {
        float peak = 0.0f;
        for (double t = 0.0; t < output_seconds; t += 0.01) peak = std::max(peak, step());
        return peak;
    }
};

// 8 beats at 120 bpm are 4 s, longer than any test here plays it, so the song's end does not
// interfere.
const std::string one_tone = R"(# Songs

## main
tempo 120
length 8
layer tone

# Layers

## tone
sine 0 0 8
)";

TEST(SongPlayer, ClockSubtractsALongOutputBuffer) {
    Rig rig(8192);
    rig.play(shared_program_of(one_tone));
    // 8192 frames at 48000 Hz: 0.1707 s of mixed frames read as 0.
    double output = 0.0;
    // Stops well short of 0.1707 s, so the subtraction would be negative at each step here; the
    // clock must hold at 0 instead.
    for (; output < 0.12; output += 0.01) {
        rig.step();
        ASSERT_EQ(rig.player.position().count(), 0) << "after " << output << " s of output";
    }
    // Goes on with the same counter, so the output adds up to one second and the expected clock is
    // 1.0 - 0.1707 = 0.8293 s.
    for (; output < 1.0; output += 0.01) rig.step();
    const double clock = seconds(rig.player.position());
    // The converter reads 8 to 25 ms ahead of what it has put out; the clock
    // counts only what has been put out.
    EXPECT_NEAR(clock, 1.0 - 0.1707, 0.001);
}

TEST(SongPlayer, ClockStandsStillWhilePaused) {
    Rig rig;
    rig.play(shared_program_of(one_tone));
    rig.run(0.5);
    rig.player.pause();
    const auto paused = rig.player.position();
    EXPECT_GT(paused.count(), 0);
    // The comparison with 0 is exact and includes the first block after the pause, so a fade-out
    // running on into that block would fail it.
    EXPECT_EQ(rig.run(0.3), 0.0f) << "a paused song is silent";
    EXPECT_EQ(rig.player.position(), paused);
    // Asked twice with no output in between: reading the clock must not move it.
    EXPECT_EQ(rig.player.position(), paused);
    rig.player.resume();
    EXPECT_GT(rig.run(0.1), 0.0f);
    EXPECT_GT(rig.player.position(), paused);
    rig.player.stop();
    // Unlike pause, stop gives up the position.
    EXPECT_EQ(rig.player.position().count(), 0);
}

TEST(SongPlayer, VolumeBoundToAnUnknownParameterSilencesTheLayer) {
    struct Case {
        const char* binding;
        bool sounds;
    };
    // The parameter level is 1 in each case. Bound by name alone the layer sounds; a name the song
    // does not declare counts as silence, not as full volume; and a 0 after the name silences the
    // layer although level is 1.
    for (const Case c : {Case{"@volume param level", true}, Case{"@volume param nothere", false},
                         Case{"@volume param level 0", false}}) {
        Rig rig;
        rig.play(shared_program_of(
            std::string("# Songs\n\n## main\ntempo 120\nlength 2\nparam level 1\nlayer tone\n\n"
                        "# Layers\n\n## tone\n") +
            c.binding + "\nsine 0 0 2\n"));
        EXPECT_EQ(rig.run(0.5) > 0.0f, c.sounds) << c.binding;
    }
}

TEST(SongPlayer, FailuresComeBackAsTheirTextsAndLeaveThePlayerStopped) {
    {
        Rig rig;
        // prepare returns a render even when the song names an unknown sound; the error comes out
        // of play_prepared.
        SongRender render = rig.player.prepare(
            shared_program_of("# Songs\n\n## main\nlayer x\n\n# Layers\n\n## x\nnothing 0 0 1\n"));
        auto started = rig.player.play_prepared(render);
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error().display(), "unknown sound 'nothing'");
        EXPECT_FALSE(rig.player.playing());
    }
    auto absent = SoundSystem::absent();
    SongPlayer player(*absent);
    // This song plays in the tests above, so the failure comes from the system, which has no sink
    // to give.
    SongRender render = player.prepare(shared_program_of(one_tone));
    auto started = player.play_prepared(render);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().display(), "could not create sink");
    EXPECT_EQ(player.position().count(), 0);
}

// The songs entered, in order: a change of song or a clock that runs back
// (the same song entered again) starts a new entry.
std::vector<std::string> entries(Rig& rig, double output_seconds, double* last_clock = nullptr) {
    std::vector<std::string> seen;
    double last = 0.0;
    // Whether the song has finished is asked before each step, so the list ends with the last song
    // that played.
    for (double t = 0.0; t < output_seconds && !rig.player.finished(); t += 0.01) {
        rig.step();
        const std::string song = rig.player.current_song().value_or("");
        const double clock = seconds(rig.player.position());
        // The margin of 0.2 s keeps small backward corrections from counting as entries. A
        // one-beat song at 120 bpm falls from nearly 0.5 to about 0 when it starts over, which is
        // well past it.
        if (seen.empty() || seen.back() != song || clock + 0.2 < last) seen.push_back(song);
        last = clock;
        // Only readings above zero are kept, so a clock that returns to 0 does not wipe out the
        // last position reached.
        if (last_clock && clock > 0.0) *last_clock = clock;
    }
    return seen;
}

const std::string blip_layer = "# Layers\n\n## blip\nsine 0 0 0.5\n";

TEST(SongPlayer, PlaysConditionIsTakenAtTheThirdPlayThrough) {
    Rig rig;
    // Jumps are tried in the order written. The play being heard counts: at the ends of the first
    // two plays the condition fails and the second jump repeats a, and at the end of the third,
    // plays is 3 and b is taken. Four plays of 0.5 s fit into the 4 s allowed.
    rig.play(shared_program_of(
        "# Songs\n\n## a\ntempo 120\nlength 1\nlayer blip\n@jump b if plays >= 3\n@jump a\n\n"
        "## b\ntempo 120\nlength 1\nlayer blip\n\n" +
        blip_layer));
    EXPECT_EQ(entries(rig, 4.0), (std::vector<std::string>{"a", "a", "a", "b"}));
    EXPECT_TRUE(rig.player.finished());
}

TEST(SongPlayer, MidSongJumpWhoseConditionFailedDoesNotFireLater) {
    // Beat 1 is at 0.5 s and the whole of a lasts 2 s, so a run of 0.7 s ends after the jump point
    // but well inside the song.
    const auto program = shared_program_of(
        "# Songs\n\n## a\ntempo 120\nlength 4\nparam flag 0\nlayer blip\n@jump-at 1 b if flag >= "
        "0.5\n\n"
        "## b\ntempo 120\nlength 1\nlayer blip\n\n" +
        blip_layer);
    {
        Rig rig;
        rig.play(program);
        rig.run(0.7);  // past beat 1 with the flag off
        EXPECT_EQ(rig.player.current_song(), "a");
        // The condition would hold from now on, but its beat has passed. The song must play to its
        // end as a, without entering b.
        rig.player.set_game_values({{"flag", 1.0f}});
        EXPECT_EQ(entries(rig, 3.0), (std::vector<std::string>{"a"}));
    }
    Rig rig;
    // Set before play, to show that starting a song keeps the game's values and that they win over
    // the song's own default of 0.
    rig.player.set_game_values({{"flag", 1.0f}});
    rig.play(program);
    rig.run(0.7);
    EXPECT_EQ(rig.player.current_song(), "b");
}

const std::string carry_program =
    "# Songs\n\n## a\ntempo 120\nlength 1\nlayer blip\n@jump b tempo *2\n\n"
    "## b\ntempo 60\nlength 8\nlayer blip\n\n" +
    blip_layer;

TEST(Playback, TempoCarryFactorMultipliesTheCurrentTempo) {
    Playback playback;
    playback.program = shared_program_of(carry_program);
    // The entry comes first, because decide_jump looks for the jumps of the song that was entered
    // last.
    ASSERT_TRUE(playback.record_entry("a"));
    const auto jump = playback.decide_jump(Tempo::constant(120), 1.0f, {}, {});
    ASSERT_TRUE(jump.has_value());
    EXPECT_EQ(jump->target, "b");
    ASSERT_TRUE(jump->tempo.has_value());
    // The factor applies to the tempo passed in, 120 * 2 = 240; applied to b's own 60 it would
    // give 120.
    EXPECT_FLOAT_EQ(*jump->tempo, 240.0f);
}

TEST(SongPlayer, CarriedTempoSetsTheTargetsLength) {
    Rig rig;
    rig.play(shared_program_of(carry_program));
    // a lasts 0.5 s; b's 8 beats at 240 bpm 2 s (at its own 60 bpm, 8 s).
    double clock = 0.0;
    // Both songs together take 2.5 s, inside the 4 s limit. Without the carried tempo b would
    // still be playing at that point and finished() would be false.
    EXPECT_EQ(entries(rig, 4.0, &clock), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(rig.player.finished());
    EXPECT_NEAR(clock, 2.0, 0.05) << "b's clock ran to its end at 240 bpm";
}

TEST(SongPlayer, JumpToItselfLoopsFromItsSkipBeat) {
    // Plain, the mix loops by itself; with a condition it goes through the
    // look-ahead and the hand-over. Either way it repeats from beat 0.5.
    for (const char* jump : {"@jump a 0.5", "@jump a 0.5 if plays >= 0"}) {
        Rig rig;
        rig.play(
            shared_program_of(std::string("# Songs\n\n## a\ntempo 120\nlength 1\nlayer blip\n") +
                              jump + "\n\n" + blip_layer));
        int wraps = 0;
        // Starts above any clock this half-second song can show, so the first reading after a wrap
        // replaces it.
        double last = 0.0, lowest_after_wrap = 1.0;
        for (int i = 0; i < 200; ++i) {
            rig.step();
            const double clock = seconds(rig.player.position());
            // A wrap takes the clock from about 0.5 back to 0.25, a fall well over the 0.1 margin.
            if (clock + 0.1 < last) ++wraps;
            if (wraps > 0) lowest_after_wrap = std::min(lowest_after_wrap, clock);
            last = clock;
        }
        EXPECT_FALSE(rig.player.finished()) << jump;
        EXPECT_EQ(rig.player.current_song(), "a") << jump;
        // The first wrap comes at 0.5 s and then one each 0.25 s. The seventh would fall right at
        // the 2 s limit, where the output latency can hide it, so six are required.
        EXPECT_GE(wraps, 6) << jump << ": 2 s of a loop of 0.25 s";
        // 0.25 s less the output latency (512 frames) and a step.
        EXPECT_GT(lowest_after_wrap, 0.25 - 0.0107 - 0.011) << jump;
        EXPECT_LT(last, 0.5) << jump;
    }
}

TEST(SongPlayer, FailingNextSongRenderAbandonsTheJump) {
    Rig rig;
    rig.play(
        shared_program_of("# Songs\n\n## a\ntempo 120\nlength 1\nlayer blip\n@jump b\n\n"
                          "## b\ntempo 120\nlength 1\nlayer broken\n\n" +
                          blip_layer + "\n## broken\nnothing 0 0 1\n"));
    std::vector<std::string> errors;
    // Renders and updates by hand because step() would report the expected error as a test
    // failure.
    for (int i = 0; i < 200 && !rig.player.finished(); ++i) {
        rig.system->render(rig.block);
        if (auto updated = rig.player.update(); !updated)
            errors.push_back(updated.error().display());
        EXPECT_EQ(rig.player.current_song(), "a");
    }
    // Exactly one error over all the updates: a failed render of the next song is reported once
    // and not tried again.
    EXPECT_EQ(errors, (std::vector<std::string>{"unknown sound 'nothing'"}));
    EXPECT_TRUE(rig.player.finished()) << "the song ends as it is";
}

TEST(Playback, RandomConditionsFollowXorshift) {
    Playback playback;
    // The test repeats the generator from the same starting state. That state must not be 0, since
    // shifts and exclusive-ors of 0 stay 0 and each draw would be the same.
    std::uint32_t s = Playback::initial_random;
    for (int i = 0; i < 3; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^32 scales the 32-bit state to a fraction; the division is done in double
        // and narrowed to float only at the end.
        EXPECT_FLOAT_EQ(playback.next_random(), static_cast<float>(s / 4294967296.0));
    }
}

}  // namespace
}  // namespace velorin
