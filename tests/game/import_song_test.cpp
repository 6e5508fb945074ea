/*
 * Pins down how a music file on disk becomes something playable. The extension picks a format
 * kind, a path and a length become program text and then a resolved program, and a list of onsets
 * becomes a chart. Except for the stereo test, which writes a WAV and renders it, these tests
 * create no files, so building a program is expected to work from the path and the length alone.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/decode/wav_bytes.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "game/chart/lanes.hpp"
#include "game/import/recording_song.hpp"
#include "game/import/song_format.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

TEST(SongFormat, FollowsTheExtensionInAnyCase) {
    using Kind = SongFormat::Kind;
    struct Case {
        const char* path;
        std::optional<Kind> kind;
    };
    // The extension starts at the last dot and must match as a whole, so "song.ogg.txt" counts as
    // txt and "song.oggx" as nothing. ".ogg" is a file name without an extension, the way
    // std::filesystem reads it.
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
        // Comparing an empty optional with Kind::Audio gives false, so this also demands that
        // is_audio turns down unknown extensions, besides Midi and Track.
        EXPECT_EQ(is_audio(c.path), c.kind == Kind::Audio) << c.path;
    }
}

TEST(RecordingProgram, PlaysTheFileAsOneLongSample) {
    const auto text = recording::program_text("/music/tune.ogg", 1.5f);
    ASSERT_TRUE(text) << text.error().display();
    // The whole text is compared, so a change in spacing or section order fails here. At tempo 60
    // a beat lasts one second, which makes 1.5 the same number in beats and in seconds. The file
    // appears twice, channel 1 panned to -1 and channel 2 to 1, to keep a stereo recording stereo.
    EXPECT_EQ(*text,
              "# Songs\n\n## recording\ntempo 60\nlength 1.5\nlayer Recording\n"
              "layer Recording right\n\n"
              "# Sounds\n\n## recording\nsample \"/music/tune.ogg\" channel 1\n\n"
              "## recording_right\nsample \"/music/tune.ogg\" channel 2\n\n"
              "# Layers\n\n## Recording\n@pan -1\nrecording 0 0 1.5\n\n"
              "## Recording right\n@pan 1\nrecording_right 0 0 1.5\n");

    const auto program = recording::program("/music/tune.ogg", 1.5f);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(program->entry, "recording");
    EXPECT_EQ(program->song_length("recording"), 1.5f);
    const Layer* layer = program->resolve_layer("Recording");
    ASSERT_NE(layer, nullptr);
    // One note has to cover the whole song, from 0 to 1.5; a second one would start the recording
    // again over itself.
    ASSERT_EQ(layer->notes.size(), 1u);
    EXPECT_EQ(layer->notes[0].start, 0.0f);
    EXPECT_EQ(layer->notes[0].pitch, 0.0f);
    EXPECT_EQ(layer->notes[0].length, 1.5f);
    EXPECT_NE(program->resolve_sound("recording"), nullptr);
}

// Pearson correlation of two equally long series.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    // The means need a pass of their own, since the sums below measure distances from them. The
    // loops run to the size of a, so b must be at least as long.
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(a.size());
    mb /= static_cast<double>(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    // The sums are not divided by the count because it cancels out. A constant or empty series
    // makes this 0 / 0, which is NaN and fails the comparisons that use it.
    return ab / std::sqrt(aa * bb);
}

TEST(RecordingProgram, PlaysAStereoRecordingWithItsOwnChannels) {
    // Two unrelated tones, left and right, a second long.
    constexpr std::size_t frames = 44100;
    // Samples are interleaved: frame f has its left sample at 2 * f and its right one at 2 * f +
    // 1, 88200 floats in all.
    std::vector<float> source(2 * frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / 44100.0;
        source[2 * f] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 440 * t));
        source[2 * f + 1] = static_cast<float>(0.2 * std::sin(2 * 3.14159265 * 587 * t));
    }
    const testing::TempDir dir;
    const auto wav = float_wav_bytes(source, 2, 44100);
    ASSERT_TRUE(wav);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program and the renderer need the file.
    std::ofstream(dir / "stereo.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav->data()),
               static_cast<std::streamsize>(wav->size()));

    const auto program = recording::program(dir / "stereo.wav", 1.0f);
    ASSERT_TRUE(program) << program.error().display();
    SongRenderRequest request;
    request.song = program->entry;
    auto rendered = render_song(*program, request);
    ASSERT_TRUE(rendered) << rendered.error().display();
    auto length = mix_frames(*rendered, 1u << 30);
    ASSERT_TRUE(length);
    const std::vector<float> mix = mix_song(*rendered, *length);
    // The mix may run longer than the source but not shorter, or the loop below could read past
    // its end.
    ASSERT_GE(mix.size(), 2 * frames);
    std::vector<double> left, right, source_left, source_right;
    // Leaves out 1000 frames at each end, about 23 ms, so that the edges of the sound do not
    // count. That leaves 42100 frames to compare.
    for (std::size_t f = 1000; f < frames - 1000; ++f) {
        left.push_back(mix[2 * f]);
        right.push_back(mix[2 * f + 1]);
        source_left.push_back(source[2 * f]);
        source_right.push_back(source[2 * f + 1]);
    }
    // Each side plays its own channel, and the two stay as unrelated as they were.
    EXPECT_GT(correlation(left, source_left), 0.999);
    // Correlation ignores scale, so this proves the shape of the wave on each side, not its
    // loudness.
    EXPECT_GT(correlation(right, source_right), 0.999);
    // If both channels were mixed into one, left and right would correlate near 1, while the two
    // source tones sit near 0.
    EXPECT_NEAR(correlation(left, right), correlation(source_left, source_right), 0.01);
}

TEST(RecordingProgram, LastsAtLeastOneSecond) {
    struct Case {
        float length;
        float song;
    };
    // Lengths under a second are raised to 1, so 0.4 gives 1.0, and longer ones stay exact. NaN
    // must give 1.0 too, and there the order of operands matters: std::max(length, 1.0f) would
    // hand back the NaN, because comparisons with NaN are false.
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
    // Built from the working directory at run time, so the test passes wherever it is started.
    const std::string expected = (std::filesystem::current_path() / "songs/tune.flac").string();
    // The search includes the opening quote, so the absolute path must begin right there and not
    // merely end in the expected text.
    EXPECT_NE(text->find("sample \"" + expected + "\" channel 1\n"), std::string::npos) << *text;
}

TEST(RecordingProgram, RefusesPathsThatWouldBreakTheDocument) {
    struct Case {
        std::string path;
        const char* error;
    };
    // The path is written between quotes on a line of its own, so a quote or a line break in it
    // could end the line early and add sections to the document. The "end" path holds a line break
    // before its quote and still reports the quote, so quotes are looked for in the whole path
    // before control characters.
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
        // The length of 2 s is acceptable, which leaves the path as the reason for the refusal.
        const auto program = recording::program(c.path, 2.0f);
        ASSERT_FALSE(program) << c.path;
        EXPECT_EQ(program.error().display(), c.error) << c.path;
    }
    // A recording the player would refuse for its length is refused here too.
    EXPECT_TRUE(recording::program("/music/long.ogg", 1800.0f));
    // The limit itself is allowed: 1800 passes above and 1800.5 is the first step beyond it tried
    // here.
    const auto long_one = recording::program("/music/long.ogg", 1800.5f);
    ASSERT_FALSE(long_one);
    EXPECT_EQ(long_one.error().display(), "song 'recording' lasts longer than the limit of 1800 s");
    // Spaces, other punctuation and UTF-8 letters are fine.
    const auto program = recording::program("/music/Ünïcode song #1 (live) 'x'.ogg", 2.0f);
    EXPECT_TRUE(program) << program.error().display();
}

TEST(RecordingChart, OneNotePerOnsetWithLanesByPitch) {
    // The onsets are already in time order, and pitch 0 occurs twice, so five notes share four
    // distinct pitches.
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
    // Uses the game's own lane rule on the same pitches in the same order, so the chart is held to
    // that rule and not to a copy of it.
    const std::vector<std::uint32_t> lanes = assign_lanes(pitches);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_EQ(made.notes[i].time, onsets[i].time);
        EXPECT_EQ(made.notes[i].pitch, onsets[i].pitch);
        EXPECT_EQ(made.notes[i].lane, lanes[i]);
    }
    // Four distinct pitches spread over all four lanes, lowest on the left.
    EXPECT_EQ(made.notes[0].lane, 0u);
    // The highest pitch, 7, takes the last lane, as -9 takes the first.
    EXPECT_EQ(made.notes[3].lane, 3u);
    EXPECT_TRUE(recording::chart({}, "empty", 1.0f).notes.empty());
}

}  // namespace
}  // namespace velorin
