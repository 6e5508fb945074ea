// Runs of bundled songs played with random human-like inputs (lanes keys and
// piano keys through a MIDI keyboard, some failing, some paused) and saved as
// replays: feeding a replay back into a fresh run judges exactly the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/replay/replay_files.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

namespace fs = std::filesystem;

// PlaysOnSlower: the practice panel's 95% and no fail, the player stopping
// like a failing one.
enum class Plan { Plays, Fails, Pauses, WaitsForKeys, PlaysOnSlower };

struct Case {
    const char* name;
    const char* song;
    SongMode mode;
    Plan plan;
    unsigned seed;
    // Played with sound: the clock follows the music as it is mixed, and
    // steps back now and then; the replay is watched without sound.
    bool sound = false;
};

// One input the player makes at a song time: a lane key or a piano key.
struct Input {
    float time;
    std::uint32_t target;
    bool down;
};

const Case cases[] = {
    {"lanes_fur_elise", "fur_elise.track", SongMode::Lanes, Plan::Plays, 1},
    {"lanes_neon_fails", "neon_undertow.track", SongMode::Lanes, Plan::Fails, 2},
    {"lanes_minuet_paused", "minuet_in_g.track", SongMode::Lanes, Plan::Pauses, 3},
    {"piano_twinkle", "twinkle_variations.track", SongMode::Piano, Plan::Plays, 4},
    {"piano_gymnopedie_paused", "gymnopedie_no1.track", SongMode::Piano, Plan::Pauses, 5},
    {"piano_prelude_fails", "prelude_in_c.track", SongMode::Piano, Plan::Fails, 6},
    {"piano_minuet_waits_for_keys", "minuet_in_g.track", SongMode::Piano, Plan::WaitsForKeys, 7},
    {"lanes_neon_practice_no_fail", "neon_undertow.track", SongMode::Lanes, Plan::PlaysOnSlower,
     10},
    {"piano_prelude_practice_no_fail", "prelude_in_c.track", SongMode::Piano, Plan::PlaysOnSlower,
     11},
    {"lanes_pixel_quest_with_sound", "pixel_quest.track", SongMode::Lanes, Plan::Pauses, 8, true},
    {"piano_entertainer_with_sound", "the_entertainer.track", SongMode::Piano, Plan::Plays, 9,
     true},
};

constexpr Key lane_keys[] = {Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK};

// Presses near each note (now and then far off or not at all), a stray
// press here and there, every key let go a human while later; a failing
// player stops after a third of the song.
std::vector<Input> human_inputs(const Session& session, Plan plan, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> timing(0.0f, 0.045f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Note {
        float start, end;
        std::uint32_t target;
    };
    std::vector<Note> notes;
    if (const Play* play = session.lanes()) {
        for (const ChartNote& note : play->notes())
            notes.push_back({note.time, note.time, note.lane});
    } else {
        for (const PianoNote& note : session.piano()->judge().notes())
            notes.push_back({note.start, note.hold ? note.end : note.start, note.key});
    }
    const bool stops = plan == Plan::Fails || plan == Plan::PlaysOnSlower;
    const float stop = stops ? session.end_time() / 3 : 1e9f;
    std::vector<Input> inputs;
    std::vector<float> free_from(256, -1e9f);
    for (const Note& note : notes) {
        // Practice waits for every note, so none is left out.
        const bool waits = plan == Plan::WaitsForKeys;
        if (note.start > stop || (!waits && unit(random) < 0.08f)) continue;
        float at = note.start + timing(random);
        if (unit(random) < 0.05f) at += 0.2f;
        // A run that waits for the keys stands at each note until it is pressed.
        if (waits) at = std::min(at, note.start);
        at = std::max(at, free_from[note.target] + 0.01f);
        const float held = note.end > note.start ? note.end - note.start - unit(random) * 0.06f
                                                 : 0.05f + unit(random) * 0.1f;
        const float release = at + std::max(held, 0.03f);
        inputs.push_back({at, note.target, true});
        inputs.push_back({release, note.target, false});
        free_from[note.target] = release;
    }
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const Input& a, const Input& b) { return a.time < b.time; });
    return inputs;
}

// The song time at which a paused run pauses: inside the first hold after
// a third of the song (so that a held key is let go and taken up again),
// else at a third.
float pause_time(const Session& session) {
    const float third = session.end_time() / 3;
    if (const PianoPlay* piano = session.piano()) {
        for (const PianoNote& note : piano->judge().notes()) {
            if (note.hold && note.start > third) return note.start + (note.end - note.start) / 2;
        }
    }
    return third;
}

class ReplayJudgeTest : public TempRootTest, public ::testing::WithParamInterface<Case> {
  protected:
    std::unique_ptr<Game> game(const fs::path& song, bool saving, bool sound = false) {
        auto read = songs::read_song(song, std::nullopt);
        EXPECT_TRUE(read.has_value()) << read.error().display();
        std::vector<songs::LibrarySong> list{std::move(*read)};
        std::optional<SaveDir> save;
        if (saving) save.emplace(root_ / "save");
        return std::make_unique<Game>(Config::builtin(), std::vector<Character>{}, std::move(list),
                                      save, sound ? AudioOpener(offline_audio) : AudioOpener());
    }

    // Plays the run with the inputs, each sent with its lag before the step.
    static void play(Game& game, const std::vector<Input>& inputs, std::optional<float> pause_at) {
        SoundRun sound(game);
        const PianoPlay* piano = game.run().session()->piano();
        const std::int32_t base = piano ? piano->base() : 0;
        std::size_t next = 0;
        for (int step = 0; step < 400000 && game.menu().screen() == Screen::Play; ++step) {
            const float coming = game.run().song_time() + static_cast<float>(step_seconds);
            if (pause_at && game.run().count_in() == 0 && coming > *pause_at) {
                pause_at.reset();
                game.press_pause();
                for (int i = 0; i < 20; ++i) sound.step();
                game.activate(0);  // Resume
                continue;
            }
            while (next < inputs.size() && inputs[next].time <= coming &&
                   game.run().count_in() == 0) {
                const Input& input = inputs[next++];
                const float lag = coming - input.time;
                if (piano) {
                    const auto note = static_cast<std::uint8_t>(base + 69 + input.target);
                    game.handle_midi({input.down ? MidiKind::NoteOn : MidiKind::NoteOff, note, 90},
                                     lag);
                } else {
                    game.handle_key(lane_keys[input.target], input.down, lag);
                }
            }
            sound.step();
        }
    }

    static Results watch(Game& game, const Replay& replay) {
        auto watched = game.watch_replay(replay);
        EXPECT_TRUE(watched.has_value()) << watched.error().display();
        for (int step = 0; step < 400000 && game.menu().screen() == Screen::Play; ++step)
            game.update();
        EXPECT_EQ(game.menu().screen(), Screen::Results);
        return game.run().results().value_or(Results{});
    }
};

TEST_P(ReplayJudgeTest, FeedingTheReplayJudgesTheSame) {
    const Case& c = GetParam();
    const fs::path song = fs::path(VELORIN_SOURCE_DIR) / "assets/music" / c.song;
    auto played = game(song, true, c.sound);
    played->set_all_modes(c.mode);
    if (c.plan == Plan::WaitsForKeys) played->adjust_setting(Setting::WaitForKeys, +1);
    if (c.plan == Plan::PlaysOnSlower) {
        played->open_songs();
        // The practice panel: Speed down a step, No fail on, Start.
        const auto tap = [&](Key key) {
            played->handle_key(key, true);
            played->update();
            played->handle_key(key, false);
            played->update();
        };
        for (const Key key : {Key::Tab, Key::ArrowLeft, Key::ArrowDown, Key::ArrowDown,
                              Key::ArrowDown, Key::ArrowDown, Key::ArrowRight})
            tap(key);
        while (played->practice_panel().row() != PracticeRow::Start) tap(Key::ArrowDown);
        tap(Key::Enter);
        ASSERT_EQ(played->menu().screen(), Screen::Play);
        ASSERT_TRUE(played->run().plan());
        EXPECT_EQ(played->run().plan()->speed, 0.95f);
        EXPECT_TRUE(played->run().plan()->no_fail);
    } else {
        played->start_song(0);
    }
    if (c.sound) played->audio()->prepared()->wait();
    const Session& session = *played->run().session();
    ASSERT_EQ(session.is_piano(), c.mode == SongMode::Piano);
    const std::vector<Input> inputs = human_inputs(session, c.plan, c.seed);
    std::optional<float> pause_at;
    if (c.plan == Plan::Pauses) pause_at = pause_time(session);
    play(*played, inputs, pause_at);
    ASSERT_EQ(played->menu().screen(), Screen::Results);
    const Results original = *played->run().results();
    EXPECT_EQ(original.failed, c.plan == Plan::Fails);
    EXPECT_EQ(original.practice, c.plan == Plan::WaitsForKeys || c.plan == Plan::PlaysOnSlower);
    if (c.plan == Plan::PlaysOnSlower) {
        EXPECT_EQ(played->run().session()->hp(), 0.0f);  // played on with no health left
    }

    // The replay as saved, read back from its file.
    ASSERT_TRUE(played->run().saved_replay());
    auto replay = load_replay(*played->run().saved_replay());
    ASSERT_TRUE(replay.has_value()) << replay.error().display();
    EXPECT_EQ(*replay, *played->run().last_replay());
    EXPECT_EQ(replay->score, original.score);
    const bool paused = std::ranges::any_of(replay->steps, [](const ReplayStep& step) {
        return std::ranges::any_of(step.events, [](const ReplayEvent& event) {
            return event.input == ReplayInput::Pause;
        });
    });
    EXPECT_EQ(paused, c.plan == Plan::Pauses);

    auto fresh = game(song, false);
    const Results again = watch(*fresh, *replay);
    EXPECT_EQ(again.counts, original.counts);
    EXPECT_EQ(again.score, original.score);
    EXPECT_EQ(again.max_combo, original.max_combo);
    EXPECT_EQ(again.rank, original.rank);
    EXPECT_EQ(again.failed, original.failed);
    EXPECT_EQ(again.practice, original.practice);
    EXPECT_EQ(again.accuracy, original.accuracy);
    EXPECT_EQ(again.timing, original.timing);
    // A run is human: it shows more than one grade, and misses unless it waits.
    EXPECT_GT(original.counts[0], 0u);
    EXPECT_GT(original.counts[1], 0u);
    if (c.plan != Plan::WaitsForKeys) EXPECT_GT(original.counts[3], 0u);
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, ReplayJudgeTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin::testing
