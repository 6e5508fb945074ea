// The voices of a MIDI keyboard through a sound system without a device: a
// note sounds at its own pitch as loud as its velocity, its note-off lets it
// go, and the sustain pedal holds released notes until it lifts.
#include "game/midi/midi_voices.hpp"

#include <gtest/gtest.h>

#include "game/piano/instruments.hpp"
#include "game/piano/piano_voices.hpp"
#include "support/offline_sound.hpp"

namespace velorin {
namespace {

using testing::peak;
using testing::render;

MidiEvent on(std::uint8_t note, std::uint8_t velocity) {
    return {MidiKind::NoteOn, note, velocity, {}};
}
MidiEvent off(std::uint8_t note) {
    return {MidiKind::NoteOff, note, 0, {}};
}
MidiEvent pedal(std::uint8_t value) {
    return {MidiKind::Pedal, 0, value, {}};
}

class MidiVoicesTest : public ::testing::Test {
  protected:
    // The organ: it never fades, so levels compare over time.
    Instrument organ() const { return *find(*instruments(), "organ"); }
    // Samples once the release of anything let go has run out.
    float level_later() {
        render(*system_, 48000);
        return peak(render(*system_, 4800));
    }

    std::unique_ptr<SoundSystem> system_ = SoundSystem::offline(512);
    PianoSoundBank bank_{*sound_bank(), nullptr};
};

TEST_F(MidiVoicesTest, VelocitySetsTheLoudness) {
    MidiVoices voices(*system_, bank_, organ(), 1.0f);
    voices.play(on(69, 64));
    const float usual = peak(render(*system_, 9600));
    EXPECT_GT(usual, 0.01f);
    voices.play(on(69, 127));  // struck again: a new voice
    EXPECT_FLOAT_EQ(voices.velocity_gain_of(69), velocity_gain(127));
    render(*system_, 4800);  // the old voice's release
    const float loud = peak(render(*system_, 9600));
    EXPECT_NEAR(loud / usual, velocity_gain(127), 0.1f);
    voices.play(off(69));
    EXPECT_FALSE(voices.sounding(69));
    EXPECT_EQ(level_later(), 0.0f);
}

TEST_F(MidiVoicesTest, ThePedalHoldsReleasedNotesUntilItLifts) {
    MidiVoices voices(*system_, bank_, organ(), 1.0f);
    voices.play(on(60, 90));
    voices.play(pedal(127));
    voices.play(on(64, 90));
    voices.play(off(60));
    voices.play(off(64));
    EXPECT_TRUE(voices.pedal());
    EXPECT_TRUE(voices.held_by_pedal(60));
    EXPECT_TRUE(voices.held_by_pedal(64));
    EXPECT_GT(level_later(), 0.01f);  // a second on, both still sound

    // Struck again under the pedal: a new voice, its key down.
    voices.play(on(64, 90));
    EXPECT_FALSE(voices.held_by_pedal(64));
    EXPECT_TRUE(voices.sounding(64));
    voices.play(pedal(20));  // up: 60 goes, 64 is held by its key
    EXPECT_FALSE(voices.sounding(60));
    EXPECT_TRUE(voices.sounding(64));
    voices.play(off(64));
    EXPECT_FALSE(voices.sounding(64));
    EXPECT_EQ(level_later(), 0.0f);
}

TEST_F(MidiVoicesTest, SilenceStopsEveryVoiceAndLiftsThePedal) {
    MidiVoices voices(*system_, bank_, organ(), 1.0f);
    voices.play(pedal(127));
    voices.play(on(40, 100));
    voices.play(off(40));
    voices.play(on(100, 100));
    voices.silence();
    EXPECT_FALSE(voices.sounding(40));
    EXPECT_FALSE(voices.sounding(100));
    EXPECT_FALSE(voices.pedal());
    EXPECT_EQ(level_later(), 0.0f);
    voices.advance(0.0f);  // frees what the mixer handed back
}

TEST_F(MidiVoicesTest, AHeldNoteFadesWithTheInstrument) {
    // A sound that holds its level, so only the fade lowers it.
    const Instrument piano = *find(*instruments(), "grand_piano");
    ASSERT_GT(piano.fade, 0.0f);
    MidiVoices voices(*system_, bank_, piano, 1.0f);
    voices.play(on(69, 64));
    const float start = peak(render(*system_, 4800));
    voices.advance(piano.fade / 2);  // (1 − ½)² = a quarter
    render(*system_, 4800);          // the gain glides to its new level
    const float half_way = peak(render(*system_, 4800));
    EXPECT_LT(half_way, 0.4f * start);
    EXPECT_GT(half_way, 0.1f * start);
    voices.advance(piano.fade / 2);
    render(*system_, 4800);
    EXPECT_LT(peak(render(*system_, 4800)), 1e-4f);
    EXPECT_TRUE(voices.sounding(69));  // still down, only silent
}

}  // namespace
}  // namespace velorin
