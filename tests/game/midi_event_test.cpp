// MIDI messages as the game reads them: notes on every channel, a note-on of
// velocity 0 as a note-off, the sustain pedal, and nothing for the rest; the
// velocity curve and the pitch of a note.
#include "game/midi/midi_event.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velorin {
namespace {

// Raw message bytes go through decode_midi, and the whole optional event is compared, so kind,
// note, value and time must all match. The remaining tests check the helpers that turn an event's
// numbers into a pedal state, a gain and a pitch.
TEST(DecodeMidi, ReadsNotesAndThePedalAndNothingElse) {
    // Not the clock's epoch, so an event that lost the time passed in would differ.
    const auto at = MidiClock::time_point(std::chrono::seconds(7));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<MidiEvent> event;
    };
    // The low half of the status byte is the channel and must not matter: 0x99 reads like 0x90. A
    // note-off drops its release velocity, 40 becoming 0, and a pedal event carries note 0.
    const Case cases[] = {
        {"note-on", {0x90, 60, 100}, MidiEvent{MidiKind::NoteOn, 60, 100, at}},
        {"note-on on channel 10", {0x99, 36, 1}, MidiEvent{MidiKind::NoteOn, 36, 1, at}},
        {"note-on of velocity 0", {0x90, 60, 0}, MidiEvent{MidiKind::NoteOff, 60, 0, at}},
        {"note-off", {0x85, 127, 40}, MidiEvent{MidiKind::NoteOff, 127, 0, at}},
        {"pedal down", {0xB0, 64, 127}, MidiEvent{MidiKind::Pedal, 0, 127, at}},
        {"pedal up", {0xB3, 64, 0}, MidiEvent{MidiKind::Pedal, 0, 0, at}},
        {"another controller", {0xB0, 7, 100}, std::nullopt},
        {"pitch bend", {0xE0, 0, 64}, std::nullopt},
        {"program change", {0xC0, 5}, std::nullopt},
        {"a clock tick", {0xF8}, std::nullopt},
        {"a data byte with its top bit", {0x90, 0x80, 100}, std::nullopt},
        {"a velocity with its top bit", {0x90, 60, 0xFF}, std::nullopt},
        {"too long", {0x90, 60, 100, 1}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_midi(c.bytes, at), c.event) << c.name;
}

TEST(DecodeMidi, ThePedalHoldsFromHalfway) {
    const auto pedal = [](std::uint8_t value) {
        // The result is dereferenced unchecked, so this helper suits only values that decode to a
        // pedal event, 0 to 127.
        return decode_midi(std::vector<std::uint8_t>{0xB0, 64, value}, {})->pedal_down();
    };
    EXPECT_FALSE(pedal(0));
    EXPECT_FALSE(pedal(63));
    EXPECT_TRUE(pedal(64));
    EXPECT_TRUE(pedal(127));
}

TEST(VelocityGain, SixtyFourIsTheUsualVolumeAndTopIsSixDecibelsMore) {
    EXPECT_FLOAT_EQ(velocity_gain(64), 1.0f);
    EXPECT_NEAR(20.0f * std::log10(velocity_gain(127)), 6.0f, 1e-4f);
    // Half of 64 gives about half the gain: 20·log10(0.5) is −6.02, within the 0.1 allowed.
    EXPECT_NEAR(20.0f * std::log10(velocity_gain(32)), -6.0f, 0.1f);
    // Stops at 126 so that v + 1 ends at 127. The unary plus prints v as a number, not a
    // character.
    for (std::uint8_t v = 1; v < 127; ++v) EXPECT_LT(velocity_gain(v), velocity_gain(v + 1)) << +v;
    EXPECT_GT(velocity_gain(1), 0.0f);
}

TEST(MidiPitch, PitchZeroIsTheA) {
    // Pitch counts semitones from note 69, so 60 gives 60 − 69 = −9.
    EXPECT_EQ(midi_pitch(69), 0);
    EXPECT_EQ(midi_pitch(60), -9);  // middle C
    EXPECT_EQ(midi_pitch(21), -48);
    EXPECT_EQ(midi_pitch(108), 39);
}

}  // namespace
}  // namespace velorin
