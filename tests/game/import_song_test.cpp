#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/lanes.hpp"
#include "game/import/recording_song.hpp"
#include "game/import/song_format.hpp"

namespace velorin {
namespace {

TEST(SongFormat, FollowsTheExtensionInAnyCase) {
    using Kind = SongFormat::Kind;
    struct Case {
        const char* path;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"Song.OGG", Kind::Audio},        {"a/b/song.mp3", Kind::Audio},
        {"song.Wav", Kind::Audio},        {"song.flac", Kind::Audio},
        {"song.midi", Kind::Midi},        {"song.MID", Kind::Midi},
        {"song.track", Kind::Track},      {"song.TRACK", Kind::Track},
        {"song.txt", std::nullopt},       {"song", std::nullopt},
        {"song.", std::nullopt},          {".ogg", std::nullopt},
        {"song.ogg.txt", std::nullopt},   {"song.oggx", std::nullopt},
        {"song.chart.cfg", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto format = SongFormat::of(c.path);
        EXPECT_EQ(format ? std::optional(format->kind) : std::nullopt, c.kind) << c.path;
        EXPECT_EQ(is_audio(c.path), c.kind == Kind::Audio) << c.path;
    }
}

TEST(RecordingProgram, PlaysTheFileAsOneLongSample) {
    const auto text = recording::program_text("/music/tune.ogg", 1.5f);
    ASSERT_TRUE(text) << text.error().display();
    EXPECT_EQ(*text,
              "# Songs\n\n## recording\ntempo 60\nlength 1.5\nlayer Recording\n\n"
              "# Sounds\n\n## recording\nsample \"/music/tune.ogg\"\n\n"
              "# Layers\n\n## Recording\nrecording 0 0 1.5\n");

    const auto program = recording::program("/music/tune.ogg", 1.5f);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->entry, "recording");
    EXPECT_EQ(program->song_length("recording"), 1.5f);
    const Layer* layer = program->resolve_layer("Recording");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->notes.size(), 1u);
    EXPECT_EQ(layer->notes[0].start, 0.0f);
    EXPECT_EQ(layer->notes[0].pitch, 0.0f);
    EXPECT_EQ(layer->notes[0].length, 1.5f);
    EXPECT_NE(program->resolve_sound("recording"), nullptr);
}

TEST(RecordingProgram, LastsAtLeastOneSecond) {
    struct Case {
        float length;
        float song;
    };
    for (const Case c :
         {Case{1.5f, 1.5f}, Case{0.4f, 1.0f}, Case{0.0f, 1.0f}, Case{1.0f, 1.0f},
          Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}, Case{312.25f, 312.25f}}) {
        const auto program = recording::program("/music/tune.wav", c.length);
        ASSERT_TRUE(program) << program.error().display();
        EXPECT_EQ(program->song_length("recording"), c.song) << c.length;
    }
}

TEST(RecordingProgram, MakesRelativePathsAbsolute) {
    const auto text = recording::program_text("songs/tune.flac", 2.0f);
    ASSERT_TRUE(text);
    const std::string expected = (std::filesystem::current_path() / "songs/tune.flac").string();
    EXPECT_NE(text->find("sample \"" + expected + "\"\n"), std::string::npos) << *text;
}

TEST(RecordingProgram, RefusesPathsThatWouldBreakTheDocument) {
    struct Case {
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {"/music/say \"hi\".ogg", "the file path contains a quote"},
        {"/music/two\nlines.ogg", "the file path contains a control character"},
        {"/music/carriage\r.ogg", "the file path contains a control character"},
        {"/music/tab\tstop.ogg", "the file path contains a control character"},
        {"/music/escape\x1b.ogg", "the file path contains a control character"},
        {"/music/delete\x7f.ogg", "the file path contains a control character"},
        {"/music/\x8b\x87\xc0sil.ogg", "the file path is not valid UTF-8 text"},
        {"/music/end\n# Sounds\n## x\nsample \"/etc/passwd\".ogg",
         "the file path contains a quote"},
        {"/music/injected\n## Recording\nsine 0 0 1.ogg",
         "the file path contains a control character"},
    };
    for (const Case& c : cases) {
        const auto program = recording::program(c.path, 2.0f);
        ASSERT_FALSE(program) << c.path;
        EXPECT_EQ(program.error().display(), c.error) << c.path;
    }
    // A recording the player would refuse for its length is refused here too.
    EXPECT_TRUE(recording::program("/music/long.ogg", 1800.0f));
    const auto long_one = recording::program("/music/long.ogg", 1800.5f);
    ASSERT_FALSE(long_one);
    EXPECT_EQ(long_one.error().display(), "song 'recording' lasts longer than the limit of 1800 s");
    // Spaces, other punctuation and UTF-8 letters are fine.
    const auto program = recording::program("/music/Ünïcode song #1 (live) 'x'.ogg", 2.0f);
    EXPECT_TRUE(program) << program.error().display();
}

TEST(RecordingChart, OneNotePerOnsetWithLanesByPitch) {
    const std::vector<recording::Onset> onsets{{0.5f, -9.0f, 3.0f},
                                               {1.0f, 0.0f, 2.0f},
                                               {1.5f, 3.0f, 1.0f},
                                               {2.0f, 7.0f, 4.0f},
                                               {2.5f, 0.0f, 1.0f}};
    const Chart made = recording::chart(onsets, "tune", 3.25f);
    EXPECT_EQ(made.title, "tune");
    EXPECT_EQ(made.length, 3.25f);
    ASSERT_EQ(made.notes.size(), onsets.size());
    const std::vector<float> pitches{-9.0f, 0.0f, 3.0f, 7.0f, 0.0f};
    const std::vector<std::uint32_t> lanes = assign_lanes(pitches);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_EQ(made.notes[i].time, onsets[i].time);
        EXPECT_EQ(made.notes[i].pitch, onsets[i].pitch);
        EXPECT_EQ(made.notes[i].lane, lanes[i]);
    }
    // Four distinct pitches spread over all four lanes, lowest on the left.
    EXPECT_EQ(made.notes[0].lane, 0u);
    EXPECT_EQ(made.notes[3].lane, 3u);
    EXPECT_TRUE(recording::chart({}, "empty", 1.0f).notes.empty());
}

}  // namespace
}  // namespace velorin
