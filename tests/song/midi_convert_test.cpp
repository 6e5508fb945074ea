// MIDI files converted into track documents and loaded as song programs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "song/track/midi/build_note.hpp"
#include "song/track/midi/convert.hpp"
#include "song/track/midi/smf.hpp"
#include "song/track/midi/sound_loudness.hpp"
#include "song/track/serialize/writer.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

using test::midi_file;
using test::midi_header;
using test::MidiBytes;
using test::TrackBytes;

// An `ASSERT` cannot be used in a function that returns a value, so a failed conversion is
// recorded and an empty import returned. The test then carries on, and `layer_text` throws on the
// layer that is not there.
MidiImport convert(const MidiBytes& bytes) {
    auto import = song_from_midi(bytes);
    EXPECT_TRUE(import) << (import ? "" : import.error().display());
    return import ? std::move(*import) : MidiImport{};
}

// `index` counts layers, not MIDI tracks: a track without notes has no layer and shifts those
// after it. An index out of range throws from `at`, which fails the test.
std::string layer_text(const MidiImport& import, std::size_t index) {
    std::string out;
    write_layer(out, import.document.sections.layers.entries.at(index).value);
    return out;
}

TEST(MidiConvert, OneNoteMakesOneLayerOfOneSong) {
    TrackBytes t;
    // The numbers of a written note are start, pitch and length. 480 ticks make one beat and key
    // 69 is pitch 0, so this note becomes `piano 0 0 1`.
    t.program(0, 0, 0).on(0, 0, 69, 127).off(480, 0, 69).end();
    const MidiImport import = convert(midi_file({t}));
    const auto& doc = import.document;
    EXPECT_EQ(doc.preamble, Lines{"@import std:instruments"});
    ASSERT_EQ(doc.sections.songs.entries.size(), 1u);
    EXPECT_EQ(doc.sections.songs.entries[0].name, "midi_track");
    const Song& song = doc.sections.songs.entries[0].value;
    EXPECT_EQ(song.layers, std::vector<std::string>{"Track 1"});
    EXPECT_EQ(song.tempo, SongTempo{});
    EXPECT_EQ(song.signature, Signature{});
    ASSERT_EQ(doc.sections.layers.entries.size(), 1u);
    EXPECT_EQ(doc.sections.layers.entries[0].name, "Track 1");
    EXPECT_EQ(layer_text(import, 0), "piano 0 0 1\n");
    EXPECT_EQ(doc.serialize(),
              "@import std:instruments\n\n# Songs\n\n## midi_track\n@tempo 120\n@layer Track 1\n\n"
              "# Layers\n\n## Track 1\npiano 0 0 1\n");
}

// Channel 9 holds drums, where the key picks the sound: key 38 gives `snare` at pitch 0 and length
// 0.25, though it is held for 960 ticks, or 2 beats. The other two are pitched from key 69: 81
// gives 12 and 57 gives -12.
TEST(MidiConvert, DrumsNamesAndPrograms) {
    TrackBytes drums, flute, organ;
    drums.on(0, 9, 38, 127).off(960, 9, 38).end();
    // Program 33 is a bass in General MIDI, yet the track is expected to play `flute`: its name
    // decides the sound here. The spaces around the name are trimmed.
    flute.name(0, " Flute ").program(0, 1, 33).on(0, 1, 81, 127).off(240, 1, 81).end();
    organ.program(0, 2, 19).on(0, 2, 57, 127).off(120, 2, 57).end();
    const MidiImport import = convert(midi_file({drums, flute, organ}));
    // At full velocity every sound plays at its balance.
    const auto line = [](const char* start, const char* sound) {
        // The balance is rounded to three decimals to match the volume in the written text. Taking
        // it from `sound_balance` keeps the test valid when a balance is retuned.
        return fmt::format("{} volume {}\n", start,
                           std::round(sound_balance(sound) * 1000.0f) / 1000.0f);
    };
    EXPECT_EQ(layer_text(import, 0), line("snare 0 0 0.25", "snare"));
    EXPECT_EQ(import.document.sections.layers.entries[1].name, "Flute");
    EXPECT_EQ(layer_text(import, 1), line("flute 0 12 0.5", "flute"));
    EXPECT_EQ(layer_text(import, 2), line("drone 0 -12 0.25", "drone"));
}

// The strikes on key 60 fall at ticks 0 and 240, the releases at 480 and 960. First in, first out
// gives lengths of 480 and 720 ticks, or 1 and 1.5 beats; last in, first out would give 2 and 0.5.
// The release on channel 4 must not close the note on channel 0.
TEST(MidiConvert, OverlappingSameKeyNotesCloseFirstInFirstOut) {
    TrackBytes t;
    t.on(0, 0, 60, 127)
        .on(240, 0, 60, 64)
        .off(240, 0, 60)
        .off(480, 0, 60)
        .on(0, 0, 62, 127)
        .off(0, 4, 62);
    t.end(960);  // the note on 62 is never closed on its own channel: it ends with the track
    const MidiImport import = convert(midi_file({t}));
    EXPECT_EQ(layer_text(import, 0),
              "piano 0 -9 1\n"
              "piano 0.5 -9 1.5 volume 0.5\n"
              "piano 2 -7 2\n");
}

// The tempo track has no layer but still counts, so the unnamed fifth track is `Track 5` and not
// `Track 4`. The second `Lead` takes `Lead 2`, which pushes the track really called that to `Lead
// 2 2`.
TEST(MidiConvert, EmptyTracksCountInNumbersAndNamesStayUnique) {
    TrackBytes tempo, a, b, c;
    tempo.tempo(0, 500000).end();
    a.name(0, "Lead").on(0, 0, 60).off(10, 0, 60).end();
    b.name(0, "Lead").on(0, 0, 60).off(10, 0, 60).end();
    c.name(0, "Lead 2").on(0, 0, 60).off(10, 0, 60).end();
    TrackBytes unnamed;
    unnamed.on(0, 0, 60).off(10, 0, 60).end();
    const MidiImport import = convert(midi_file({tempo, a, b, c, unnamed}));
    const auto& layers = import.document.sections.layers.entries;
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].name, "Lead");
    EXPECT_EQ(layers[1].name, "Lead 2");
    EXPECT_EQ(layers[2].name, "Lead 2 2");
    EXPECT_EQ(layers[3].name, "Track 5");
    EXPECT_EQ(import.document.sections.songs.entries[0].value.layers,
              (std::vector<std::string>{"Lead", "Lead 2", "Lead 2 2", "Track 5"}));
}

// Eight notes of 240 ticks make a phrase of 4 beats, and the second pass is the same phrase 3
// semitones higher. It is stored once and placed at beats 0 and 4, with transposes 60 - 69 = -9
// and 63 - 69 = -6. The 2 in the motif's name counts the tempo track.
TEST(MidiConvert, RepeatedPhraseBecomesAMotifOfTheTracksNumber) {
    TrackBytes tempo, melody;
    tempo.tempo(0, 500000).tempo(3840, 666667).end();
    const int notes[] = {60, 62, 64, 65, 67, 65, 64, 62};
    for (int pass = 0; pass < 2; ++pass) {
        for (int key : notes) melody.on(0, 0, key + 3 * pass, 127).off(240, 0, key + 3 * pass);
    }
    melody.end();
    const MidiImport import = convert(midi_file({tempo, melody}));
    const auto& motifs = import.document.sections.motifs.entries;
    ASSERT_EQ(motifs.size(), 1u);
    EXPECT_EQ(motifs[0].name, "midi_track2_motif1");
    EXPECT_EQ(motifs[0].value.notes.size(), 8u);
    EXPECT_EQ(layer_text(import, 0),
              "motif midi_track2_motif1 0 piano transpose -9\n"
              "motif midi_track2_motif1 4 piano transpose -6\n");
    const Song& song = import.document.sections.songs.entries[0].value;
    // 666667 microseconds a beat is not quite 90 beats a minute, so the value is computed as a
    // double and then narrowed for the exact comparison. The change at tick 3840, beat 8, takes
    // two points at the same place, which makes it a jump and not a ramp.
    const float ninety = static_cast<float>(60'000'000.0 / 666667);
    EXPECT_EQ(song.tempo, (SongTempo{std::vector<WavePoint>{
                              {0, 120, kLinear}, {8, 120, kLinear}, {8, ninety, kLinear}}}));
}

TEST(MidiConvert, FailuresHaveTheirOwnMessages) {
    TrackBytes silent;
    // A note on with velocity 0 is a release in MIDI, so this track strikes nothing.
    silent.tempo(0, 500000).on(0, 0, 60, 0).end();
    TrackBytes note;
    note.on(0, 0, 60).off(1, 0, 60).end();
    MidiBytes smpte = midi_file({note});
    // Bytes 12 and 13 of a MIDI file are the division field of its header. A set top bit in the
    // first selects SMPTE timing, and the second is then the number of ticks per frame.
    smpte[12] = 0xE7;  // -25 frames per second
    smpte[13] = 40;
    TrackBytes flood;
    // The `<=` is deliberate: the loop strikes one note more than the limit allows. Each four
    // bytes are a delta time of 0 and a note on for key 60.
    for (std::size_t i = 0; i <= kMaxMidiNotes; ++i) flood.raw({0x00, 0x90, 60, 100});
    const struct {
        MidiBytes bytes;
        const char* message;
    } cases[] = {
        {midi_file({flood}), "the file holds 2000001 notes, more than the 2000000 a song can take"},
        {midi_file({silent}), "no notes found"},
        {smpte, "SMPTE timecode timing is not supported"},
        {midi_header(1, 0, 96), "could not parse MIDI data: the file declares zero tracks"},
        {{'R', 'I', 'F', 'F'},
         "could not parse MIDI data: the file is too short to be a MIDI file"},
    };
    for (const auto& c : cases) {
        const auto import = song_from_midi(c.bytes);
        ASSERT_FALSE(import) << c.message;
        EXPECT_EQ(import.error().display(), c.message);
        // Loading a program from the same bytes must pass the converter's message on unchanged.
        const auto program = program_from_bytes(c.bytes);
        ASSERT_FALSE(program);
        EXPECT_EQ(program.error().display(), c.message);
    }
}

// The track mixes a pitched note and a drum from channel 9, and both land in the one layer. The
// layer takes the track's name as written, while the sounds come from the built-in bank the
// document imports.
TEST(MidiConvert, ProgramLoadsWithTheBuiltInSounds) {
    TrackBytes t;
    t.name(0, "Strings")
        .on(0, 0, 60)
        .bend(120, 0, 12288)
        .off(360, 0, 60)
        .on(0, 9, 36)
        .off(10, 9, 36)
        .end();
    const auto program = program_from_bytes(midi_file({t}));
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->entry, "midi_track");
    const Layer* layer = program->resolve_layer("Strings");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->notes.size(), 2u);
    EXPECT_NE(program->resolve_sound("strings"), nullptr);
    EXPECT_NE(program->resolve_sound("kick"), nullptr);
    // The bend at a quarter of the note becomes its pitch curve.
    const auto curve = layer->notes[0].pitch_curve();
    ASSERT_FALSE(curve.empty());
    // A bend of 12288 lies halfway between the centre, 8192, and the top of the range. With a
    // range of 2 semitones that makes 1.
    EXPECT_EQ(curve.back().y, 1.0f);
}

// Through the written document: a bend sounds from its own tick, and one
// sent before a note bends it from its start.
TEST(MidiConvert, BendsSoundWhereTheyWereSent) {
    // Reads the curve as steps: the last point at or before `x` wins, and before the first point
    // the pitch is 0. `x` is a fraction of the note's length. Where two points share a place the
    // later one counts, so a jump reads as its new value.
    const auto sounding = [](const Note& note, float x) {
        float y = 0.0f;
        for (const WavePoint& p : note.pitch_curve()) {
            if (p.x <= x) y = p.y;
        }
        return y;
    };
    // 16383 is the highest bend a message can hold and falls just short of 2 semitones, so the
    // expected value is computed rather than written as 2.
    const float up = bend_semitones(16383);
    TrackBytes late;  // a 3-beat note bent up one beat in
    // The bend comes at 480 of 1440 ticks, a third of the way through, and the checks at 0.33 and
    // 0.34 lie just on either side of it.
    late.on(0, 0, 69).bend(480, 0, 16383).off(960, 0, 69).end();
    const auto one = program_from_bytes(midi_file({late}));
    ASSERT_TRUE(one) << one.error().display();
    const Note& bent = one->resolve_layer("Track 1")->notes.at(0);
    EXPECT_EQ(sounding(bent, 0.0f), 0.0f);
    EXPECT_EQ(sounding(bent, 0.33f), 0.0f);
    EXPECT_NEAR(sounding(bent, 0.34f), up, 1e-4f);
    EXPECT_NEAR(sounding(bent, 1.0f), up, 1e-4f);

    TrackBytes early;  // the bend comes a beat before the note: 494 Hz, not 440
    early.bend(0, 0, 16383).on(480, 0, 69).off(480, 0, 69).end();
    const auto two = program_from_bytes(midi_file({early}));
    ASSERT_TRUE(two) << two.error().display();
    const Note& held = two->resolve_layer("Track 1")->notes.at(0);
    EXPECT_NEAR(sounding(held, 0.0f), up, 1e-4f);
    // Twelve semitones double the frequency, so the pitch turns into a factor of 2^(pitch / 12).
    // Nearly 2 semitones above 440 Hz is about 493.9 Hz.
    EXPECT_NEAR(440.0 * std::exp2(sounding(held, 0.5f) / 12.0), 493.9, 0.1);
}

TEST(MidiConvert, ProgramReadsFiles) {
    const auto dir = std::filesystem::path(VELORIN_BINARY_DIR) / "midi_convert_test";
    std::filesystem::create_directories(dir);
    TrackBytes t;
    t.on(0, 0, 60).off(10, 0, 60).end();
    const auto bytes = midi_file({t});
    {
        // The inner block closes the stream, so the bytes are flushed before the file is read
        // back.
        std::ofstream out(dir / "one.mid", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(midi::program(dir / "one.mid"));
    const auto missing = midi::program(dir / "missing.mid");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "No such file or directory");
}

// The MIDI files of a Debian music package: real-world input from several tools.
std::vector<std::filesystem::path> packaged_midi_files() {
    const std::filesystem::path dir = "/usr/share/games/openttd/baseset/openmsx";
    std::vector<std::filesystem::path> files;
    // With an error code the iterator does not throw on a missing directory but starts at its end.
    // The list then stays empty and the test below skips itself.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes runs go through the files in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MidiConvert, RealFilesKeepEveryNote) {
    const auto files = packaged_midi_files();
    if (files.empty()) GTEST_SKIP() << "openttd-openmsx is not installed";
    for (const auto& path : files) {
        // Adds the file's path to failures in this pass. The `ASSERT` checks leave the whole test,
        // so the files after a failing one are not tried.
        SCOPED_TRACE(path.string());
        const auto bytes = midi::read_file(path);
        ASSERT_TRUE(bytes) << bytes.error().display();
        const auto parsed = parse_midi(*bytes);
        ASSERT_TRUE(parsed) << parsed.error().display();
        const auto import = song_from_midi(*bytes);
        ASSERT_TRUE(import) << import.error().display();
        const auto& sections = import->document.sections;

        // Moves on only for tracks that strike a note, which keeps it in step with the layers.
        std::size_t layer = 0;
        for (const MidiTrack& track : parsed->tracks) {
            // Counts from the parsed events, apart from the conversion, and leaves out the note
            // ons with velocity 0, which are releases.
            std::size_t struck = 0;
            for (const SmfEvent& e : track.events)
                struck += e.kind == MidiEventKind::NoteOn && e.velocity > 0;
            if (struck == 0) continue;
            ASSERT_LT(layer, sections.layers.entries.size());
            const Layer& converted = sections.layers.entries[layer++].value;
            // A motif's notes count once for each placement. A phrase of 8 notes placed twice
            // stands for 16 struck notes, although it is stored once.
            std::size_t notes = converted.notes.size();
            for (const MotifInstance& placed : converted.motifs)
                notes += sections.motifs.get(placed.motif)->notes.size();
            EXPECT_EQ(notes, struck) << converted.name;
        }
        // Catches a layer that no track with notes accounts for.
        EXPECT_EQ(layer, sections.layers.entries.size());

        // The written document reads back into the very same model.
        const auto back = parse_track(import->document.serialize());
        ASSERT_TRUE(back) << back.error().display();
        // Compares the sections for exact equality, so a number that loses precision in the
        // written text fails here.
        EXPECT_TRUE(back->sections == sections);

        const auto program = program_from_bytes(*bytes);
        ASSERT_TRUE(program) << program.error().display();
    }
}

}  // namespace
}  // namespace velorin
