// MIDI keyboards through a real JACK server of the test's own (`jackd -d
// dummy`; skipped where jackd cannot start) and a MIDI output port of the
// test's that plays into the game: ports open and close as they come and
// go, events arrive in order with their times, and a piano run judges the
// keys, sounds the notes and follows the pedal. Without any MIDI system the
// input opens nothing and prints nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "game/audio/audio.hpp"
#include "game/midi/midi_input.hpp"
#include "game/midi/midi_voices.hpp"
#include "game_fixture.hpp"
#include "support/jack_server.hpp"

namespace velorin::testing {
namespace {

using namespace std::chrono_literals;

class JackTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        auto started = JackServer::start();
        if (!started) GTEST_SKIP() << started.error();
        server_ = std::move(*started);
    }
    void TearDown() override {
        server_.reset();
        GameTest::TearDown();
    }

    // Lists the ports until the test's shows (a busy server may take a
    // moment to take its client in); how many opened.
    static std::size_t open_ports(MidiInput& input) {
        std::size_t opened = 0;
        for (int i = 0; i < 200 && opened == 0; ++i) {
            opened = input.rescan().size();
            if (opened == 0) std::this_thread::sleep_for(10ms);
        }
        return opened;
    }

    // The events that arrive within a second until there are `count`.
    static std::vector<MidiEvent> wait_for(MidiInput& input, std::size_t count) {
        std::vector<MidiEvent> events;
        const auto until = MidiClock::now() + 1s;
        while (events.size() < count && MidiClock::now() < until) {
            input.take(events);
            std::this_thread::sleep_for(1ms);
        }
        return events;
    }

    std::unique_ptr<JackServer> server_;
};

TEST_F(JackTest, AKeyboardPortOpensWhenItComesAndClosesWhenItGoes) {
    MidiInput input;
    EXPECT_TRUE(input.update(MidiClock::now()).empty());
    EXPECT_FALSE(input.connected());

    auto keys = std::make_unique<JackKeys>();
    const JackKeys through("Midi Through", "Port-0");
    const auto now = MidiClock::now();
    EXPECT_TRUE(input.update(now).empty()) << "listed again before 2 s passed";
    EXPECT_EQ(input.update(now + MidiInput::rescan_period),
              std::vector<std::string>{"test-keys:keys"});
    EXPECT_TRUE(input.connected());
    EXPECT_EQ(input.ports(), std::vector<std::string>{"test-keys:keys"});
    EXPECT_TRUE(input.rescan().empty()) << "an open port opens once";

    keys.reset();
    EXPECT_TRUE(input.rescan().empty());
    EXPECT_FALSE(input.connected());
}

TEST_F(JackTest, EventsArriveInOrderStampedWithTheirArrival) {
    MidiInput input;
    JackKeys keys;
    ASSERT_EQ(open_ports(input), 1u);
    ASSERT_TRUE(keys.wait_connected());

    const auto sent = MidiClock::now();
    keys.note_on(60, 100, 3);
    keys.pedal(127);
    std::this_thread::sleep_for(20ms);
    keys.note_off(60);
    keys.send({0xB0, 7, 90});  // the volume controller: not the game's
    keys.pedal(0);
    const std::vector<MidiEvent> events = wait_for(input, 4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, MidiKind::NoteOn);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_EQ(events[0].value, 100);
    EXPECT_TRUE(events[1].pedal_down());
    EXPECT_EQ(events[2].kind, MidiKind::NoteOff);
    EXPECT_EQ(events[3].kind, MidiKind::Pedal);
    EXPECT_FALSE(events[3].pedal_down());
    // Each is stamped when it came, within a JACK period or two.
    EXPECT_GE(events[0].at, sent);
    EXPECT_LT(events[0].at - sent, 15ms);
    EXPECT_GE(events[2].at - events[0].at, 15ms);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].at, events[i].at);
}

// A hold of two seconds on A4 (MIDI 69) at 0 s, a tap on G3 (55) at 3 s and
// one at pitch 30 (MIDI 99) at 5 s: four octaves and more, a 61-key keyboard.
const std::string wide_song =
    "# Meta\ntitle Wide\n\n# Songs\n## main\ntempo 60\nlength 8\nlayer Lead\n\n# Layers\n## "
    "Lead\nsine 0 0 2\nsine 3 -14 0.2\nsine 5 30 0.2\n";

// A piano run with an offline sound system pulled as a device would, the
// test's keyboard connected to the game's MIDI input.
class JackRunTest : public JackTest {
  protected:
    void SetUp() override {
        JackTest::SetUp();
        if (IsSkipped()) return;
        std::vector<songs::LibrarySong> list{song("wide.track", wide_song)};
        game_ = std::make_unique<Game>(Config::builtin(), std::vector<Character>{}, std::move(list),
                                       std::nullopt, [](float volume) {
                                           return std::make_unique<Audio>(SoundSystem::offline(256),
                                                                          volume);
                                       });
        game_->set_all_modes(SongMode::Piano);
        keys_ = std::make_unique<JackKeys>();
        ASSERT_EQ(open_ports(input_), 1u);
        ASSERT_TRUE(keys_->wait_connected());
        game_->set_midi_keyboard(input_.connected());
        game_->start_song(0);
        ASSERT_TRUE(game_->audio()->prepared().has_value());
        game_->audio()->prepared()->wait();
    }
    void TearDown() override {
        game_.reset();
        keys_.reset();
        JackTest::TearDown();
    }

    // One step, as the window runs it: the events that arrived sound, then
    // wait for the step, which judges each at its own moment.
    void step() {
        std::vector<MidiEvent> events;
        input_.take(events);
        const auto now = MidiClock::now();
        for (const MidiEvent& event : events) game_->sound_midi(event);
        for (const MidiEvent& event : events)
            game_->handle_midi(event, std::chrono::duration<float>(now - event.at).count());
        game_->audio()->system().render(buffer_);
        game_->update();
    }
    void run_until(float time) {
        for (int i = 0;
             i < 2000 && game_->menu().screen() == Screen::Play && game_->run().song_time() < time;
             ++i)
            step();
    }
    // Sends a message and waits for it to arrive, before the next step.
    template <class Send>
    void play(Send send) {
        send(*keys_);
        const auto until = MidiClock::now() + 2s;
        std::vector<MidiEvent> events;
        while (events.empty() && MidiClock::now() < until) {
            input_.take(events);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(events.empty()) << "nothing arrived within 2 s";
        const auto now = MidiClock::now();
        for (const MidiEvent& event : events) game_->sound_midi(event);
        for (const MidiEvent& event : events)
            game_->handle_midi(event, std::chrono::duration<float>(now - event.at).count());
    }
    const PianoPlay& piano() const { return *game_->run().session()->piano(); }
    const MidiVoices& voices() const { return *game_->run().midi_voices(); }

    MidiInput input_;
    std::unique_ptr<JackKeys> keys_;
    std::unique_ptr<Game> game_;
    std::vector<float> buffer_ = std::vector<float>(2 * 800);
};

TEST_F(JackRunTest, TheKeyboardCoversTheSongAndItsKeysAreJudgedAndSound) {
    ASSERT_EQ(game_->menu().screen(), Screen::Play);
    EXPECT_EQ(piano().keys(), 61u);
    EXPECT_EQ(piano().moved(), 0u);
    const std::int32_t base = piano().base();

    // The hold: the key down on time, let go half-way with the pedal down.
    run_until(0.0f);
    play([](JackKeys& k) { k.note_on(69, 127); });
    EXPECT_TRUE(voices().sounding(69));
    EXPECT_FLOAT_EQ(voices().velocity_gain_of(69), velocity_gain(127));
    step();
    EXPECT_TRUE(piano().down(static_cast<std::uint32_t>(0 - base)));
    EXPECT_EQ(piano().judge().state(0), NoteState::Holding);
    EXPECT_EQ(piano().judge().grade(0), Grade::Perfect);
    play([](JackKeys& k) { k.pedal(100); });
    run_until(1.0f);
    play([](JackKeys& k) { k.note_off(69); });
    step();
    // The pedal keeps it sounding; the judge goes by the key: let go early.
    EXPECT_TRUE(voices().held_by_pedal(69));
    EXPECT_EQ(piano().judge().state(0), NoteState::Done);
    EXPECT_EQ(piano().judge().grade(0), Grade::Miss);
    play([](JackKeys& k) { k.pedal(0); });
    EXPECT_FALSE(voices().sounding(69));

    // A note below the keyboard sounds and judges nothing.
    play([](JackKeys& k) { k.note_on(21, 80); });
    step();
    EXPECT_TRUE(voices().sounding(21));
    play([](JackKeys& k) { k.note_off(21); });

    // The tap and the top note, each at its own pitch.
    run_until(3.0f);
    play([](JackKeys& k) { k.note_on(55, 64); });
    step();
    play([](JackKeys& k) { k.note_off(55); });
    EXPECT_EQ(piano().judge().grade(1), Grade::Perfect);
    run_until(5.0f);
    play([](JackKeys& k) { k.note_on(99, 64); });
    step();
    play([](JackKeys& k) { k.note_off(99); });
    EXPECT_EQ(piano().judge().grade(2), Grade::Perfect);
    const auto& counts = piano().judge().counts();
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[3], 1u);
}

TEST_F(JackRunTest, MenusIgnoreTheKeyboardButTheSongsScreenSoundsIt) {
    game_->press_pause();
    play([](JackKeys& k) { k.note_on(69, 100); });
    EXPECT_FALSE(voices().sounding(69));
    game_->open_songs();
    play([](JackKeys& k) { k.note_on(72, 100); });
    const MidiVoices* tried = game_->midi_menu_sound().voices();
    ASSERT_NE(tried, nullptr);
    EXPECT_TRUE(tried->sounding(72));
    game_->update();
    game_->open_title();
    game_->update();  // leaving the songs screen silences it
    EXPECT_FALSE(tried->sounding(72));
}

TEST(MidiInputWithoutAnySystem, OpensNothingAndSaysNothing) {
    ::setenv("JACK_DEFAULT_SERVER", "velorin-test-no-server", 1);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    {
        MidiInput input;
        const auto opened = input.update(MidiClock::now());
        const auto again = input.update(MidiClock::now() + MidiInput::rescan_period);
        if (!std::filesystem::exists("/dev/snd/seq")) {
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(again.empty());
            EXPECT_FALSE(input.connected());
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velorin::testing
