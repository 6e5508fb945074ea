#include "game/piano/piano_play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace velorin {
namespace {

constexpr float dt = 1.0f / 60;

PianoChart chart_of(std::vector<PianoNote> notes, float length = 10) {
    PianoChart chart;
    chart.notes = std::move(notes);
    chart.length = length;
    return chart;
}

// Keeps changes in order of arrival, so a test can check their sequence as well as their number;
// silence() is counted apart and adds no change.
struct Recorder : KeySound {
    std::vector<std::pair<std::uint32_t, bool>> changes;
    int silenced = 0;
    void changed(std::uint32_t key, bool down) override { changes.push_back({key, down}); }
    void silence() override { ++silenced; }
};

TEST(PianoPlay, TakesOnlyTheKeysOfTheLayout) {
    PianoPlay piano(chart_of({}), Config::builtin());
    EXPECT_EQ(piano.clock(), -2.5f);
    EXPECT_FLOAT_EQ(piano.fall_time(), 1.7f);
    EXPECT_TRUE(piano.key("KeyA", true));
    EXPECT_TRUE(piano.key("Digit0", true));
    EXPECT_FALSE(piano.key("Space", true));
    EXPECT_FALSE(piano.key("KeyQ", true));
    // With the autopilot on, even a layout key such as KeyA is refused.
    piano.set_autopilot(true);
    EXPECT_FALSE(piano.key("KeyA", false));
}

TEST(PianoPlay, JudgesAKeyAtTheMomentItWentDown) {
    // A tap on key 3 at 1 s, seen by a step at 1.06 s.
    struct Case {
        float lag;
        Grade grade;
    };
    for (const Case c :
         {Case{0.0f, Grade::Great}, Case{0.05f, Grade::Perfect}, Case{0.17f, Grade::Good}}) {
        PianoPlay piano(chart_of({{false, 1.1f, 3, 1.0f}}), Config::builtin());
        piano.key("KeyS", true, c.lag);
        EXPECT_EQ(piano.update(1.06f, dt), (std::vector<KeyJudged>{{3, c.grade}})) << c.lag;
    }
}

TEST(PianoPlay, JudgesKeyEventsInOrderAndSoundsEveryChange) {
    // A tap on key 3 at 1 s and a hold on key 0 from 1 s to 2 s.
    PianoPlay piano(chart_of({{true, 2.0f, 0, 1.0f}, {false, 1.1f, 3, 1.0f}}), Config::builtin());
    Recorder sound;
    piano.key("KeyA", true);
    piano.key("KeyA", true);  // no change: ignored
    piano.key("KeyS", true);
    piano.key("KeyW", true);  // key 2 has no note: sounds, judges nothing
    auto events = piano.update(1.0f, dt, &sound);
    EXPECT_EQ(events, (std::vector<KeyJudged>{{0, Grade::Perfect}, {3, Grade::Perfect}}));
    EXPECT_EQ(sound.changes,
              (std::vector<std::pair<std::uint32_t, bool>>{{0, true}, {3, true}, {2, true}}));
    EXPECT_TRUE(piano.down(0));
    EXPECT_EQ(piano.last_judgement(), (KeyJudged{3, Grade::Perfect}));
    // The flash starts at 1 and already ages in the update that judged the key: 1 - (1/60) / 0.18
    // is about 0.907. Key 2 sounded without a judgement and stays dark.
    EXPECT_FLOAT_EQ(piano.flash(0), 1 - dt / 0.18f);
    EXPECT_EQ(piano.flash(2), 0.0f);

    // The hold is let go 0.05 s early: Great.
    piano.key("KeyA", false);
    // The hold ends at 2 s, so 0.05 s early falls just outside the 0.045 s Perfect window. The
    // release is a second judgement of the same note.
    events = piano.update(1.95f, dt, &sound);
    EXPECT_EQ(events, (std::vector<KeyJudged>{{0, Grade::Great}}));
    EXPECT_EQ(sound.changes.back(), (std::pair<std::uint32_t, bool>{0, false}));
    EXPECT_TRUE(piano.judge().all_done());
    EXPECT_FALSE(piano.finished());
    // Judging the last note does not end the run; finished() turns true once an update has carried
    // the clock far enough past it.
    piano.update(3.5f, dt, &sound);
    EXPECT_TRUE(piano.finished());
}

TEST(PianoPlay, FlashesFadeAndMissesDoNotLightKeys) {
    PianoPlay piano(chart_of({{false, 1.1f, 5, 1.0f}}), Config::builtin());
    // 0.2 s after the note is beyond the 0.14 s Good window, so the miss comes without any key
    // event.
    const auto events = piano.update(1.2f, dt);
    EXPECT_EQ(events, (std::vector<KeyJudged>{{5, Grade::Miss}}));
    EXPECT_EQ(piano.flash(5), 0.0f);
    EXPECT_EQ(piano.last_judgement(), (KeyJudged{5, Grade::Miss}));
    EXPECT_FLOAT_EQ(piano.judgement_age(), dt);
    // The age adds up the dt arguments; the clock itself moved 0.1 s here.
    piano.update(1.3f, dt);
    EXPECT_FLOAT_EQ(piano.judgement_age(), 2 * dt);
}

TEST(PianoPlay, ReleaseAllAndStop) {
    PianoPlay piano(chart_of({}), Config::builtin());
    Recorder sound;
    piano.key("KeyA", true);
    piano.key("KeyE", true);
    piano.update(0, dt, &sound);
    piano.release_all();
    // release_all() takes no KeySound, so its releases reach the recorder here: 2 presses + 2
    // releases = 4 changes.
    piano.update(0.1f, dt, &sound);
    EXPECT_FALSE(piano.down(0));
    EXPECT_FALSE(piano.down(5));
    EXPECT_EQ(sound.changes.size(), 4u);

    piano.key("KeyA", true);
    piano.update(0.2f, dt, &sound);
    piano.key("KeyE", true);  // still queued when the run stops
    piano.stop(&sound);
    EXPECT_EQ(sound.silenced, 1);
    EXPECT_FALSE(piano.down(0));
    // stop() has to drop the queue too, or the leftover KeyE would press key 5 in this update.
    piano.update(0.3f, dt, &sound);
    EXPECT_FALSE(piano.down(5));
}

TEST(PianoPlay, AHoldHeldWhenTheRunPausedGoesOnWhenItsKeyComesBackInTime) {
    // A hold on key 3 (KeyS) from 1 s to 3 s, pressed on time; the run
    // pauses at 1.5 s and the clock goes on from there. The key comes back
    // (down at `back`, or never) and the judgements are collected to 3.5 s.
    struct Case {
        std::optional<float> back;
        std::vector<KeyJudged> judged;
        const char* shows;
    };
    const std::vector<Case> cases = {
        {1.5f, {{3, Grade::Perfect}}, "back before the clock moved on: the hold goes on"},
        {1.63f, {{3, Grade::Perfect}}, "back within the good window: the hold goes on"},
        {1.7f, {{3, Grade::Miss}}, "back too late: the hold ended at the pause"},
        {std::nullopt, {{3, Grade::Miss}}, "never back: the hold ended at the pause"},
    };
    for (const Case& c : cases) {
        PianoPlay piano(chart_of({{true, 3.0f, 3, 1.0f}}), Config::builtin());
        Recorder sound;
        piano.key("KeyS", true);
        ASSERT_EQ(piano.update(1.0f, dt, &sound), (std::vector<KeyJudged>{{3, Grade::Perfect}}));
        piano.update(1.5f, dt, &sound);
        piano.suspend(&sound);
        EXPECT_FALSE(piano.down(3)) << c.shows;
        EXPECT_TRUE(piano.suspended(3)) << c.shows;
        std::vector<KeyJudged> judged;
        for (float t = 1.5f; t < 3.5f; t += 0.01f) {
            if (c.back && std::fabs(t - *c.back) < 0.005f) piano.key("KeyS", true);
            for (const KeyJudged& j : piano.update(t, dt, &sound)) judged.push_back(j);
        }
        EXPECT_EQ(judged, c.judged) << c.shows;
        EXPECT_EQ(piano.judge().counts()[3], c.judged.front().grade == Grade::Miss ? 1u : 0u)
            << c.shows;
    }
}

TEST(PianoPlay, APauseLetsGoOfTapsWithoutJudgingThem) {
    // Key 0 (KeyA) held over no hold: nothing to keep, nothing judged.
    PianoPlay piano(chart_of({{false, 1.0f, 3, 1.0f}}), Config::builtin());
    Recorder sound;
    piano.key("KeyA", true);
    piano.update(0.5f, dt, &sound);
    piano.suspend(&sound);
    EXPECT_FALSE(piano.down(0));
    EXPECT_FALSE(piano.suspended(0));
    EXPECT_EQ(sound.silenced, 1);
    EXPECT_TRUE(piano.update(0.6f, dt, &sound).empty());
}

TEST(PianoPlay, AutopilotPlaysEveryNote) {
    // Taps and holds, one chord, a hold followed by a tap on its key.
    PianoPlay piano(chart_of({{false, 0.6f, 2, 0.5f},
                              {true, 1.5f, 4, 0.5f},
                              {false, 1.1f, 7, 1.0f},
                              {false, 1.1f, 9, 1.0f},
                              {false, 2.1f, 4, 2.0f},
                              {true, 4.0f, 29, 3.0f}},
                             5),
                    Config::builtin());
    piano.set_autopilot(true);
    Recorder sound;
    std::vector<KeyJudged> all;
    // The bound stops a run that does not finish at about 7.5 s, so the test fails instead of
    // hanging.
    for (int step = 1; step < 60 * 10 && !piano.finished(); ++step) {
        for (const KeyJudged& event : piano.update(-2.5f + step * dt, dt, &sound))
            all.push_back(event);
    }
    EXPECT_TRUE(piano.finished());
    // A hold counts once, though its press and release are both judged: four taps and two holds
    // make 6.
    EXPECT_EQ(piano.judge().counts()[0], 6u);  // every note Perfect
    EXPECT_EQ(piano.judge().counts()[3], 0u);
    EXPECT_EQ(piano.judge().max_combo(), 6u);
    // Every key the bot pressed it let go again.
    for (std::uint32_t key = 0; key < piano_keys; ++key) EXPECT_FALSE(piano.down(key)) << key;
    EXPECT_EQ(sound.changes.size(), 12u);
}

}  // namespace
}  // namespace velorin
