/*
 * Builds MIDI files byte by byte and checks what parse_midi makes of them. The helpers assemble
 * track data, wrap it in chunks and put a header in front; the parser then returns either a file
 * with its timing and tracks or an error with a one-line message. Well-formed input is checked for
 * absolute ticks, for which events are kept and for how the header is read. Malformed input is
 * checked for the exact message, including the byte offset where one is given, so changing the
 * wording or the reading order breaks these tests.
 */
#include <gtest/gtest.h>

#include "song/track/midi/smf.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

using test::chunk;
using test::midi_file;
using test::midi_header;
using test::MidiBytes;
using test::TrackBytes;

MidiBytes concat(std::initializer_list<MidiBytes> parts) {
    MidiBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MidiSmf, ReadsEventsWithAbsoluteTicksAndRunningStatus) {
    TrackBytes t;
    // The first argument of these calls is the delta time since the previous event, not an
    // absolute tick.
    t.name(0, "Lead").program(0, 2, 40).on(10, 2, 60, 90);
    t.delta(5).raw({62, 70});                  // running status: another note-on
    t.delta(0).raw({0xF0, 0x02, 0x7E, 0xF7});  // sysex, dropped
    // The MIDI standard lets sysex cancel running status; this parser is expected to keep it, so
    // the two bytes still read as a note-on for channel 2.
    t.delta(3).raw({62, 0});                   // running status survives sysex: note-on velocity 0
    t.delta(0).raw({0xB2, 1, 100});            // modulation, dropped
    t.bend(1, 2, 16383).raw({0x00, 0xFF, 0x01, 0x01, 'x'});  // text meta, dropped
    t.tempo(200, 500000).end(7);
    const auto file = parse_midi(midi_file({t}, 96));
    // Checked with ASSERT because the result may only be dereferenced when parsing succeeded.
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(file->format, 0);
    EXPECT_FALSE(file->timing.smpte);
    EXPECT_EQ(file->timing.ticks_per_quarter, 96);
    ASSERT_EQ(file->tracks.size(), 1u);
    const auto& track = file->tracks[0];
    // Ten events besides the end marker went in; the sysex, the modulation and the text meta are
    // gone.
    ASSERT_EQ(track.events.size(), 7u);
    EXPECT_EQ(track.events[0].kind, MidiEventKind::TrackName);
    // A name event stores an index into the track's texts, not the text itself.
    EXPECT_EQ(track.texts.at(track.events[0].value), "Lead");
    EXPECT_EQ(track.events[1].kind, MidiEventKind::ProgramChange);
    EXPECT_EQ(track.events[1].value, 40u);
    EXPECT_EQ(track.events[2].kind, MidiEventKind::NoteOn);
    EXPECT_EQ(track.events[2].tick, 10u);
    EXPECT_EQ(track.events[2].channel, 2);
    EXPECT_EQ(track.events[3].key, 62);
    EXPECT_EQ(track.events[3].tick, 15u);
    // Velocity 0 is passed through as read.
    EXPECT_EQ(track.events[4].velocity, 0);
    EXPECT_EQ(track.events[4].tick, 18u);
    EXPECT_EQ(track.events[5].kind, MidiEventKind::PitchBend);
    EXPECT_EQ(track.events[5].value, 16383u);
    EXPECT_EQ(track.events[6].kind, MidiEventKind::Tempo);
    EXPECT_EQ(track.events[6].value, 500000u);
    // The deltas add up as 10 + 5 + 3 + 1 + 200 = 219, and the end marker's 7 brings the track to
    // 226.
    EXPECT_EQ(track.events[6].tick, 219u);
    EXPECT_EQ(track.end_tick, 226u);
}

TEST(MidiSmf, KeepsTheControllersASongHonours) {
    TrackBytes t;
    t.controller(0, 3, 7, 90).controller(2, 3, 1, 5).controller(0, 3, 10, 0);
    t.controller(1, 3, 11, 64).controller(1, 3, 64, 127).controller(0, 3, 91, 40).end();
    const auto file = parse_midi(midi_file({t}, 96));
    ASSERT_TRUE(file) << file.error().display();
    const auto& events = file->tracks.at(0).events;
    // Pairs of controller number and value. Controllers 1 and 91 were sent as well and must be
    // missing.
    const std::pair<int, int> kept[] = {{7, 90}, {10, 0}, {11, 64}, {64, 127}};
    ASSERT_EQ(events.size(), std::size(kept));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, MidiEventKind::Controller);
        EXPECT_EQ(events[i].channel, 3);
        // A controller event reuses the key field for its controller number.
        EXPECT_EQ(events[i].key, kept[i].first);
        EXPECT_EQ(events[i].value, static_cast<std::uint32_t>(kept[i].second));
    }
    // This event has delta 0 but follows a dropped controller with delta 2. Time must advance for
    // dropped events too, or everything after them would sound early.
    EXPECT_EQ(events[1].tick, 2u);
}

TEST(MidiSmf, SkipsUnknownChunksAndReadsSmpteDivision) {
    TrackBytes t;
    // 0x0FFFFFFF is the largest delta that a four-byte variable-length quantity can hold.
    t.on(0, 0, 60).off(0x0FFFFFFF, 0, 60).end();
    // In 0xE728 the high byte 0xE7 is -25 as a signed byte, meaning 25 frames per second, and the
    // low byte 0x28 gives 40 ticks per frame. The unknown chunk must not count as the one declared
    // track, and the four stray bytes after that track must not cause an error.
    const auto bytes = concat({midi_header(2, 1, 0xE728), chunk("XFIH", {1, 2, 3}),
                               chunk("MTrk", t.data), MidiBytes{'j', 'u', 'n', 'k'}});
    const auto file = parse_midi(bytes);
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(file->format, 2);
    EXPECT_TRUE(file->timing.smpte);
    EXPECT_EQ(file->timing.frames_per_second, 25);
    EXPECT_EQ(file->timing.ticks_per_frame, 40);
    ASSERT_EQ(file->tracks.size(), 1u);
    EXPECT_EQ(file->tracks[0].events[1].tick, 0x0FFFFFFFu);
}

TEST(MidiSmf, TrackWithoutEndEventEndsAtItsChunk) {
    TrackBytes t;
    // No end() call here, so the track's end falls back to the tick of its last event.
    t.on(0, 0, 60).off(4, 0, 60);
    const auto file = parse_midi(midi_file({t}));
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(file->tracks[0].events.size(), 2u);
    EXPECT_EQ(file->tracks[0].end_tick, 4u);
}

TEST(MidiSmf, MalformedInputsGiveOneLineMessages) {
    // The header takes 14 bytes, so the next chunk starts at byte 14 and a track's first data byte
    // is byte 22. The offsets in the messages below count from there.
    const auto header = midi_header(1, 1, 480);
    auto track = [&](const MidiBytes& body) { return concat({header, chunk("MTrk", body)}); };
    // The chunk claims 9 bytes but only two follow.
    MidiBytes past_end = concat({header, MidiBytes{'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90}});
    MidiBytes short_header = midi_header(0, 1, 480);
    // Byte 7 is the low byte of the big-endian header length, which turns 6 into 4.
    short_header[7] = 4;
    // Offsets count from the start of the file. For "no running status", byte 22 is the delta and
    // byte 23 is the 60, or 0x3C, that has no status before it. For "short tempo", the six bytes
    // 22 to 27 are read first, so the message names byte 28.
    const struct {
        const char* name;
        MidiBytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "the file is too short to be a MIDI file"},
        {"not midi", MidiBytes(20, 'x'), "not a MIDI file: it does not start with an 'MThd' chunk"},
        {"short header", concat({short_header, MidiBytes(4, 0)}),
         "the header chunk is 4 bytes long, expected 6"},
        {"format", midi_header(3, 1, 480), "unsupported MIDI format 3"},
        {"zero tracks", midi_header(1, 0, 480), "the file declares zero tracks"},
        {"zero division", midi_header(1, 1, 0), "the header gives 0 ticks per quarter note"},
        {"missing track", header, "the file ends after 0 of its 1 tracks"},
        {"truncated chunk", concat({header, MidiBytes{'M', 'T', 'r'}}),
         "truncated chunk header at byte 14"},
        {"length past end", past_end,
         "chunk 'MTrk' at byte 14 is 9 bytes long, past the end of the file"},
        {"long quantity", track({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 1}),
         "track 1: variable-length quantity longer than 4 bytes at byte 22"},
        {"no running status", track({0x00, 60, 100}),
         "track 1: data byte 0x3C without running status at byte 23"},
        {"truncated event", track({0x00, 0x90, 60}),
         "track 1: the track ends inside an event at byte 25"},
        {"delta at end", track({0x00, 0x90, 60, 1, 0x83}),
         "track 1: the track ends inside a variable-length quantity at byte 27"},
        {"meta past end", track({0x00, 0xFF, 0x03, 0x05, 'a'}),
         "track 1: a 5-byte event runs past the end of the track at byte 26"},
        {"status in data", track({0x00, 0x90, 0x91, 1}),
         "track 1: status byte 0x91 where a data byte was expected at byte 24"},
        {"system byte", track({0x00, 0xF8}),
         "track 1: status byte 0xF8 is not allowed in a MIDI file at byte 23"},
        {"short tempo", track({0x00, 0xFF, 0x51, 0x02, 1, 2}),
         "track 1: a tempo event needs 3 bytes at byte 28"},
    };
    for (const auto& c : cases) {
        const auto file = parse_midi(c.bytes);
        ASSERT_FALSE(file) << c.name;
        EXPECT_EQ(file.error().display(), c.message) << c.name;
    }
}

}  // namespace
}  // namespace velorin
