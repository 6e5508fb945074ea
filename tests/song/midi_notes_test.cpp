// The pieces of MIDI conversion that work on single notes, tempo events and
// note lists: sounds, pitches, bends, the stepped tempo map and motifs.
#include <gtest/gtest.h>

#include <cmath>

#include "song/track/midi/build_note.hpp"
#include "song/track/midi/motifs.hpp"
#include "song/track/midi/sound_loudness.hpp"
#include "song/track/midi/sounds.hpp"
#include "song/track/midi/tempo_map.hpp"
#include "song/track/midi/track_walk.hpp"

namespace velorin {
namespace {

// Arguments are plain ints so the tests can pass literals, and the casts narrow them to the
// byte-sized fields, so a value above 255 would wrap. The braces fill the struct in field order,
// with the ticks last. Program defaults to 0, which the table below maps to "piano".
MidiNoteSpan span(int channel, int key, int velocity, std::uint64_t start, std::uint64_t end,
                  int program = 0) {
    return {static_cast<std::uint8_t>(channel),
            static_cast<std::uint8_t>(key),
            static_cast<std::uint8_t>(velocity),
            static_cast<std::uint8_t>(program),
            start,
            end};
}

TEST(MidiNotes, MelodicNoteTakesKeyTimingAndVelocity) {
    // With 480 ticks per quarter, 480 ticks make one beat. Key 69 is the zero of the pitch scale,
    // and velocity 127 gives full volume.
    const Note note = build_note(span(0, 69, 127, 0, 480), "", {}, 480);
    EXPECT_EQ(note.sound, "piano");
    EXPECT_EQ(note.start, 0.0f);
    EXPECT_EQ(note.pitch, 0.0f);
    EXPECT_EQ(note.duration(), 1.0f);
    EXPECT_EQ(note.volume, 1.0f);

    // Tick 960 / 480 is beat 2, 120 ticks are 0.25 beat, and key 60 lies 60 - 69 = -9 semitones
    // from the zero key. The expected volume starts from 0.79, which is 100 / 127 = 0.787 to two
    // decimals, and is rounded again to three after balancing.
    const Note later = build_note(span(3, 60, 100, 960, 1080, 40), "", {}, 480);
    EXPECT_EQ(later.sound, "strings");
    EXPECT_EQ(later.start, 2.0f);
    EXPECT_EQ(later.pitch, -9.0f);
    EXPECT_EQ(later.duration(), 0.25f);
    // Velocity 100, balanced against the piano.
    EXPECT_FLOAT_EQ(later.volume, std::round(0.79 * sound_balance("strings") * 1000.0) / 1000.0);
}

TEST(MidiNotes, ShortAndBackwardsNotesGetTheShortestLength) {
    // The floor of 0.0625 beat equals 30 ticks here.
    EXPECT_EQ(build_note(span(0, 60, 64, 100, 100), "", {}, 480).duration(), 0.0625f);
    // The ticks are unsigned, so a plain 50 - 100 would wrap to a huge length instead of going
    // negative. An end before the start must land on the same floor as an empty span.
    EXPECT_EQ(build_note(span(0, 60, 64, 100, 50), "", {}, 480).duration(), 0.0625f);
}

TEST(MidiNotes, DrumChannelUsesTheKitWithFixedPitchAndLength) {
    // Tick 500 falls inside the note's 480 to 2000, so on a melodic channel this bend would add a
    // step. The empty segments below therefore show that drums ignore bends.
    const std::vector<MidiBend> bend = {{500, 1.0f}};
    // Channel 9 outranks both the program number 33 and the sound name "flute". The span is 1520
    // ticks, more than three beats, yet the length comes out as 0.25.
    const Note snare = build_note(span(9, 38, 90, 480, 2000, 33), "flute", bend, 480);
    EXPECT_EQ(snare.sound, "snare");
    EXPECT_EQ(snare.pitch, 0.0f);
    EXPECT_EQ(snare.duration(), 0.25f);
    EXPECT_TRUE(snare.segments.empty());
    // Keys 20 and 82 lie on either side of the General MIDI percussion range of 35 to 81, and both
    // fall back to "hihat".
    const struct {
        int key;
        const char* sound;
    } kit[] = {{35, "kick"},  {36, "kick"},  {37, "rim"},     {39, "clap"},  {40, "snare"},
               {42, "hihat"}, {44, "hihat"}, {46, "openhat"}, {50, "tom"},   {54, "hihat"},
               {56, "rim"},   {60, "tom"},   {64, "tom"},     {65, "rim"},   {69, "hihat"},
               {75, "rim"},   {79, "tom"},   {81, "openhat"}, {82, "hihat"}, {20, "hihat"}};
    // The key is streamed into the failure message because one assertion serves the whole table.
    for (const auto& k : kit)
        EXPECT_EQ(drum_sound(static_cast<std::uint8_t>(k.key)), k.sound) << k.key;
}

TEST(MidiNotes, ProgramTableAndTrackNames) {
    // Programs count from 0, as in the MIDI bytes. Neighbouring pairs such as 5 and 6, 30 and 31
    // or 80 and 81 pin the places where one sound gives way to another, so an off-by-one in the
    // table shows up here.
    const struct {
        int program;
        const char* sound;
    } table[] = {{0, "piano"},     {5, "piano"},       {6, "pluck"},      {14, "glock"},
                 {15, "koto"},     {30, "drone"},      {31, "glock"},     {38, "tri_bass"},
                 {46, "pluck"},    {47, "timpani"},    {55, "boom"},      {62, "lead"},
                 {77, "shaku"},    {80, "pulse1"},     {81, "lead_saw"},  {106, "shamisen"},
                 {113, "rim"},     {116, "taiko"},     {117, "tom"},      {118, "boom"},
                 {119, "openhat"}, {120, "noise_hit"}, {127, "noise_hit"}};
    for (const auto& t : table)
        EXPECT_EQ(program_sound(static_cast<std::uint8_t>(t.program)), t.sound) << t.program;

    // The exact count makes adding or removing a built-in sound a deliberate change that has to
    // touch this test.
    EXPECT_EQ(builtin_sound_names().size(), 41u);
    EXPECT_EQ(builtin_sound_for_name("Flute"), "flute");
    EXPECT_EQ(builtin_sound_for_name("TRI_BASS"), "tri_bass");
    // Case is ignored, but the whole name has to match; a trailing number is enough to give no
    // result.
    EXPECT_FALSE(builtin_sound_for_name("Flute 2"));
    // Off the drum channel, a sound name passed in wins over the note's program, here 33.
    EXPECT_EQ(build_note(span(0, 72, 80, 0, 480, 33), "flute", {}, 480).sound, "flute");
}

// The offset the curve plays at x: every span of a bend curve holds, so it
// is the value of the last point at or before x.
float sounding(const std::vector<WavePoint>& points, float x) {
    // Before the first point the note is unbent, so 0 is the value when no point is at or before
    // x.
    float y = 0.0f;
    for (const WavePoint& p : points) {
        // Points must be sorted by x. When two share an x, the later one wins, so a probe placed
        // exactly on a step reads the value after it.
        if (p.x <= x) y = p.y;
    }
    return y;
}

// A bend holds from its own tick until the channel's next bend.
TEST(MidiNotes, BendsSoundFromTheirOwnTickUntilTheNext) {
    // x is a fraction of the note's length from 0 to 1, not a tick.
    struct Probe {
        float x;
        float semitones;
    };
    // Bends, start and end are in ticks. An empty probe list means the note must come out with no
    // pitch curve at all.
    struct Case {
        const char* what;
        std::vector<MidiBend> bends;
        std::uint64_t start, end;
        std::vector<Probe> probes;
    };
    const float up = bend_semitones(16383);  // the highest bend, just under 2
    // A bend's place on the curve is (tick - start) / (end - start). In the two-step case, ticks
    // 125 and 175 in a note from 100 to 200 land at 0.25 and 0.75, and the probes at 0.24 and 0.74
    // would catch a glide towards the next value.
    const Case cases[] = {
        {"a bend a third into the note sounds from there on",
         {{1000, 2.0f}},
         0,
         3000,
         {{0.0f, 0.0f}, {0.3f, 0.0f}, {1.0f / 3.0f, 2.0f}, {0.9f, 2.0f}}},
        {"a bend sent before the note plays from its start",
         {{0, up}},
         100,
         200,
         {{0.0f, up}, {0.5f, up}, {1.0f, up}}},
        {"two bends are two steps, not a glide",
         {{125, 1.0f}, {175, -1.0f}},
         100,
         200,
         {{0.0f, 0.0f},
          {0.24f, 0.0f},
          {0.25f, 1.0f},
          {0.5f, 1.0f},
          {0.74f, 1.0f},
          {0.75f, -1.0f},
          {1.0f, -1.0f}}},
        {"the last of several bends before the note is the one in effect",
         {{10, 1.0f}, {50, -0.5f}, {150, 0.5f}},
         100,
         200,
         {{0.0f, -0.5f}, {0.49f, -0.5f}, {0.5f, 0.5f}}},
        {"a bend at the note's start is in effect from its start",
         {{0, 1.0f}, {100, -2.0f}},
         100,
         200,
         {{0.0f, -2.0f}, {1.0f, -2.0f}}},
        {"a bend at the note's end belongs to the next note", {{200, 1.0f}}, 100, 200, {}},
        {"a bend back to 0 before the note leaves it unbent",
         {{0, 1.0f}, {50, 0.0f}},
         100,
         200,
         {}},
    };
    for (const Case& c : cases) {
        // Key 69 keeps the base pitch at 0, and 100 ticks per quarter make a note from 100 to 200
        // exactly one beat long.
        const Note note = build_note(span(0, 69, 100, c.start, c.end), "", c.bends, 100);
        const auto points = note.pitch_curve();
        if (c.probes.empty()) {
            EXPECT_TRUE(points.empty()) << c.what;
            continue;
        }
        // Stop here on an empty curve: sounding() returns 0 for one, so probes that expect 0 would
        // pass without testing anything.
        ASSERT_FALSE(points.empty()) << c.what;
        for (const Probe& probe : c.probes) {
            EXPECT_FLOAT_EQ(sounding(points, probe.x), probe.semitones)
                << c.what << " at " << probe.x;
        }
        // Splitting the note into steps must not change its total length; the first case stays
        // 3000 / 100 = 30 beats.
        EXPECT_FLOAT_EQ(note.duration(), static_cast<float>(c.end - c.start) / 100.0f) << c.what;
    }
}

TEST(MidiNotes, AFloodOfBendsIsThinnedWithinOneNote) {
    // One bend per tick, rising evenly from 0 to 0.99999, far more than a note may keep.
    std::vector<MidiBend> bends;
    for (std::uint64_t t = 0; t < 100000; ++t)
        bends.push_back({t, static_cast<float>(t) / 100000.0f});
    const Note note = build_note(span(0, 60, 100, 0, 100000), "", bends, 480);
    EXPECT_LE(note.pitch_curve().size(), kMaxBendPointsPerNote + 1);  // with the end point
    // The lower bound keeps the thinning honest: dropping nearly all the bends would satisfy the
    // upper limit alone.
    EXPECT_GT(note.segments.size(), kMaxBendPointsPerNote / 2);
    // Thinned, the curve still steps between the values the bends send.
    const auto points = note.pitch_curve();
    // The input only rises, so the thinned curve may never fall or go past the largest bend sent.
    // Equal x values are allowed because a step puts two points at one position.
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GE(points[i].x, points[i - 1].x);
        EXPECT_GE(points[i].y, points[i - 1].y);
        EXPECT_LT(points[i].y, 1.0f);
    }
}

TEST(MidiNotes, TempoEventsMakeASteppedMap) {
    // No tempo events at all leave the song at its default tempo.
    EXPECT_EQ(midi_song_tempo({}, 480), SongTempo{});
    // 60,000,000 / 400,000 microseconds is 150 bpm. A single event gives one constant tempo for
    // the whole song, even though it sits at tick 960, and is stored as a ramp with equal ends
    // rather than a list of points.
    const SongTempo one = midi_song_tempo({{960, 400000}}, 480);
    EXPECT_EQ(one, (SongTempo{TempoRamp{150.0f, 150.0f}}));

    // 120 bpm at beat 0, 90 at beat 8; a repeat of 90 and a replaced event at
    // the same tick drop out.
    const SongTempo map = midi_song_tempo(
        {{3840, 666667}, {0, 500000}, {4800, 666667}, {5760, 1000000}, {5760, 500000}}, 480);
    // get_if gives null when the tempo holds a single ramp instead of points, so this has to be
    // checked before the dereference below.
    const auto* points = std::get_if<std::vector<WavePoint>>(&map.value);
    ASSERT_NE(points, nullptr);
    // 666667 microseconds is not exactly 90 bpm. The division is done in double and narrowed once,
    // because the points are compared for exact equality.
    const float ninety = static_cast<float>(60'000'000.0 / 666667);
    // The events are passed out of order and must be sorted first. Each change needs two points at
    // one beat, the old value and then the new, or the linear spans would glide between tempos.
    // Ticks 3840 and 5760 become beats 8 and 12, and at 5760 the later event in the list wins.
    const std::vector<WavePoint> expected = {{0, 120, kLinear},
                                             {8, 120, kLinear},
                                             {8, ninety, kLinear},
                                             {12, ninety, kLinear},
                                             {12, 120, kLinear}};
    EXPECT_EQ(*points, expected);

    // A zero tempo counts as one microsecond per quarter.
    EXPECT_EQ(midi_song_tempo({{0, 0}}, 480), (SongTempo{TempoRamp{60'000'000.0f, 60'000'000.0f}}));
}

// Notes follow each other every half beat without gaps, so an eight-note phrase fills four beats
// and the next one can start at 4.
std::vector<Note> phrase(const std::vector<float>& pitches, float start,
                         const std::string& sound = "piano") {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        Note n;
        n.sound = sound;
        n.start = start + static_cast<float>(i) * 0.5f;
        n.pitch = pitches[i];
        n.length = 0.5f;
        notes.push_back(n);
    }
    return notes;
}

// Parts are appended as given, without sorting, so callers list them in order of start.
std::vector<Note> join(std::initializer_list<std::vector<Note>> parts) {
    std::vector<Note> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MidiMotifs, TransposedRepeatBecomesOneMotifPlacedTwice) {
    const std::vector<float> melody = {0, 2, 4, 5, 7, 5, 4, 2};
    std::vector<float> up;
    // Shifting the whole melody by 3 leaves its intervals alone, and those are what the search has
    // to match.
    for (float p : melody) up.push_back(p + 3);
    const auto result = extract_motifs(join({phrase(melody, 0), phrase(up, 4)}), 2);
    ASSERT_EQ(result.motifs.size(), 1u);
    EXPECT_EQ(result.motifs[0].name, "midi_track2_motif1");
    ASSERT_EQ(result.motifs[0].notes.size(), 8u);
    // The fourth note starts 3 * 0.5 = 1.5 beats into the motif.
    EXPECT_EQ(result.motifs[0].notes[3].start, 1.5f);
    EXPECT_EQ(result.motifs[0].notes[3].pitch, 5.0f);
    // Motif notes carry no sound of their own; the instance supplies it, as checked below.
    EXPECT_TRUE(result.motifs[0].notes[3].sound.empty());
    ASSERT_EQ(result.instances.size(), 2u);
    EXPECT_EQ(result.instances[0].start, 0.0f);
    EXPECT_EQ(result.instances[1].start, 4.0f);
    // Both placements share one set of notes, so the shift of 3 has to survive as the difference
    // between their transposes.
    EXPECT_EQ(result.instances[1].transpose - result.instances[0].transpose, 3.0f);
    EXPECT_EQ(result.instances[0].sound, "piano");
    EXPECT_TRUE(result.notes.empty());
}

TEST(MidiMotifs, LeftoversStayNotesAndShorterWindowsFollow) {
    // A four-note figure three times, then two odd notes.
    const auto figure = std::vector<float>{0, 7, 3, 5};
    // The three figures cover beats 0 to 6. Fourteen notes cannot hold two eight-note windows side
    // by side, so the search has to come down to four.
    const auto notes =
        join({phrase(figure, 0), phrase(figure, 2), phrase(figure, 4), phrase({11, -4}, 6)});
    const auto result = extract_motifs(notes, 1);
    ASSERT_EQ(result.motifs.size(), 1u);
    EXPECT_EQ(result.motifs[0].notes.size(), 4u);
    EXPECT_EQ(result.instances.size(), 3u);
    // Three placements of four notes account for twelve of the fourteen; the other two keep their
    // own pitch.
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_EQ(result.notes[0].pitch, 11.0f);
}

TEST(MidiMotifs, NotesThatDifferInShapeOrSoundDoNotRepeat) {
    auto second = phrase({0, 2, 4, 5, 7, 5, 4, 2}, 4);
    // Index 5 is the sixth note, so the two phrases agree only on the five before it. Timing and
    // pitch still match throughout, which leaves volume as the sole difference.
    second[5].volume = 0.5f;
    auto result = extract_motifs(join({phrase({0, 2, 4, 5, 7, 5, 4, 2}, 0), second}), 1);
    // Only the first five notes still repeat.
    ASSERT_EQ(result.motifs.size(), 1u);
    EXPECT_EQ(result.motifs[0].notes.size(), 5u);

    // A pattern of mixed drum sounds stays as it is: a motif has one sound.
    std::vector<Note> kit;
    // Kick and snare alternate one beat apart for sixteen notes, so timing and pitch repeat
    // perfectly and only the mixed sounds can rule out a motif.
    for (int bar = 0; bar < 4; ++bar) {
        for (int i = 0; i < 4; ++i) {
            Note n;
            n.sound = i % 2 ? "snare" : "kick";
            n.start = static_cast<float>(bar * 4 + i);
            n.length = 0.25f;
            kit.push_back(n);
        }
    }
    result = extract_motifs(kit, 1);
    EXPECT_TRUE(result.motifs.empty());
    EXPECT_EQ(result.notes.size(), 16u);
}

TEST(MidiMotifs, TracksOutsideTheBoundsAreLeftAlone) {
    // Seven notes are too few for two four-note figures side by side.
    const auto seven = phrase({0, 0, 0, 0, 0, 0, 0}, 0);
    EXPECT_TRUE(extract_motifs(seven, 1).motifs.empty());
    std::vector<Note> many;
    // The same note on 1501 successive beats is as repetitive as a track can be, so finding no
    // motif comes from its size. The notes must all come back untouched.
    for (int i = 0; i < 1501; ++i) many.push_back(phrase({0}, static_cast<float>(i))[0]);
    const auto result = extract_motifs(many, 1);
    EXPECT_TRUE(result.motifs.empty());
    EXPECT_EQ(result.notes.size(), 1501u);
}

TEST(MidiTrackNames, CleanedToOneLineOfText) {
    // Spaces and line ends at the edges are trimmed, while a line break inside the name becomes a
    // space.
    EXPECT_EQ(clean_track_name("  Lead\r\n"), "Lead");
    EXPECT_EQ(clean_track_name("a\nb"), "a b");
    // A lone 0xE9 is not valid UTF-8, so it is read as Latin-1 and rewritten as the two bytes of
    // the same letter. The next check shows that valid UTF-8 is not converted a second time.
    EXPECT_EQ(clean_track_name("Caf\xe9"), "Caf\xc3\xa9");
    EXPECT_EQ(clean_track_name("Caf\xc3\xa9"), "Caf\xc3\xa9");
}

}  // namespace
}  // namespace velorin
