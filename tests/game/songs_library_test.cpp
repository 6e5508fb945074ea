// The song library: folders scanned in order, repeated names skipped with a
// line, bad and empty songs skipped, imports copied (never onto themselves)
// and loaded, and the default play mode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/decode/wav_bytes.hpp"
#include "game/songs/library.hpp"
#include "game/songs/song_library.hpp"
#include "store/files.hpp"
#include "temp_root.hpp"

namespace velorin::songs {
namespace {

namespace fs = std::filesystem;

// A playable song with a single layer named Lead. The tests store it under several names, so only
// the name, folder or settings tell the copies apart.
const std::string one_note =
    "# Songs\n## main\ntempo 60\nlayer Lead\n\n# Layers\n## Lead\nsine 0 0 1\nsine 1 4 1\n";

class Library : public testing::TempRootTest {
  protected:
    // The base SetUp must run first because it creates the temp folder and sets root_. With root_
    // still empty, these paths would be relative and land in the working directory.
    void SetUp() override {
        TempRootTest::SetUp();
        fs::create_directories(root_ / "music");
        fs::create_directories(root_ / "save" / "songs");
    }
};

// Keeps the order of the listings, so comparing the result checks the sorting as well as which
// songs are there.
std::vector<std::string> names(const std::vector<Listing>& listings) {
    std::vector<std::string> out;
    for (const Listing& listing : listings) out.push_back(listing.song.file_name);
    return out;
}

TEST_F(Library, ScansFoldersInOrderAndSkipsRepeatedBadAndEmptySongs) {
    // Written before A.TRACK, so a listing in order of creation would fail the comparison below.
    put("music/b.track", one_note);
    // The upper-case extension must count as .track too.
    put("music/A.TRACK", one_note);
    put("music/notes.txt", "not a song");
    // The tempo is no number, so this song fails to load, while silent.track below loads but has
    // nothing to play.
    put("music/broken.track", "# Songs\n## main\ntempo x\n");
    put("music/silent.track", "# Songs\n## main\nlength 4\nlayer Lead\n\n# Layers\n## Lead\n");
    // Shares its name with the song in music, which is scanned first and therefore keeps the name.
    put("save/songs/b.track", one_note);
    put("save/songs/c.track", one_note);
    ::testing::internal::CaptureStderr();
    const auto listings = library(root_ / "music", root_ / "save", std::nullopt);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(listings), (std::vector<std::string>{"A.TRACK", "b.track", "c.track"}));
    // The names alone cannot show which b.track was kept. The source can: Assets means the copy in
    // music won.
    EXPECT_EQ(listings[1].source, SongSource::Assets);
    EXPECT_EQ(listings[2].source, SongSource::Imported);
    // Only the path and the colon are matched here; the wording of the parse error after them is
    // left open.
    EXPECT_NE(errors.find("Skipping " + (root_ / "music/broken.track").string() + ": "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Skipping " + (root_ / "music/silent.track").string() +
                          ": the chart has no notes"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Skipping " + (root_ / "save/songs/b.track").string() +
                          ": a song named b.track is already listed"),
              std::string::npos)
        << errors;
    // A file with another extension is passed over without a line, unlike a song that fails.
    EXPECT_EQ(errors.find("notes.txt"), std::string::npos);
}

// A missing folder gives an empty list, not an error, so callers need not check that it exists
// first.
TEST_F(Library, AFolderThatCannotBeReadIsEmpty) {
    EXPECT_TRUE(scan_folder(root_ / "nowhere", SongSource::Extra, std::nullopt).empty());
}

TEST_F(Library, ImportCopiesTheSongAndItsChartSettingsButNeverOntoItself) {
    const fs::path dropped = put("downloads/tune.track", one_note);
    // The settings belong to the song through its stem: tune.track goes with tune.chart.cfg in the
    // same folder.
    put("downloads/tune.chart.cfg", "Chart:mode piano\n");
    auto imported = import_file(dropped, root_ / "save");
    ASSERT_TRUE(imported) << imported.error().display();
    EXPECT_EQ(imported->source, SongSource::Imported);
    EXPECT_EQ(imported->song.path, root_ / "save/songs/tune.track");
    EXPECT_TRUE(fs::exists(root_ / "save/songs/tune.chart.cfg"));
    // The mode matches the copied settings, so they are in effect on the returned song and not
    // merely on disk.
    EXPECT_EQ(imported->song.mode(), SongMode::Piano);

    // Dropping the imported copy again leaves it as it is.
    const auto before = fs::last_write_time(root_ / "save/songs/tune.track");
    // Source and destination are the same file here. An unchanged write time shows that it was not
    // rewritten, which comparing the contents would miss.
    auto again = import_file(root_ / "save/songs/tune.track", root_ / "save");
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(fs::last_write_time(root_ / "save/songs/tune.track"), before);
}

TEST_F(Library, ImportErrors) {
    const fs::path text = put("downloads/readme.txt", "hello");
    // The message names the file as it was dropped, with its full path.
    EXPECT_EQ(import_file(text, root_ / "save").error().display(),
              text.string() + " is no .track, MIDI or audio file (ogg, mp3, wav, flac)");

    // A recording of silence holds no onsets, so no chart.
    const std::vector<float> silence(44100 * 2, 0.0f);
    // The samples are interleaved over two channels, so 88200 of them make 44100 frames, one
    // second at this rate.
    const auto wav = float_wav_bytes(silence, 2, 44100);
    ASSERT_TRUE(wav);
    const fs::path quiet = root_ / "downloads/quiet.wav";
    ASSERT_TRUE(files::write(quiet, *wav));
    ::testing::internal::CaptureStderr();
    // Whatever the import prints is captured and dropped, as only the returned error matters here.
    const auto imported = import_file(quiet, root_ / "save");
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(imported);
    // The path is the dropped one, not that of a copy in save/songs, so the player sees the file
    // they chose.
    EXPECT_EQ(imported.error().display(),
              quiet.string() + " is no playable song: the chart has no notes");
}

// Two seconds of plucks: a recording with onsets to chart.
std::expected<files::Bytes, DecodeError> plucks_wav() {
    std::vector<float> plucks(44100 * 2, 0.0f);
    // Plucks start every 11025 samples, a quarter of a second apart, at 0, 11025 and so on up to
    // 77175, eight in all. The last one writes up to index 79174, below the 88200 samples, so the
    // inner loop needs no bounds check. Changing the length or spacing must keep that true. Each
    // pluck is a square wave that flips its sign every 50 samples (441 Hz) and fades by a factor
    // of e every 300.
    for (std::size_t start = 0; start < plucks.size(); start += 11025)
        for (std::size_t i = 0; i < 2000; ++i)
            plucks[start + i] = 0.8f * std::exp(-static_cast<float>(i) / 300.0f) *
                                ((i / 50) % 2 == 0 ? 1.0f : -1.0f);
    return float_wav_bytes(plucks, 1, 44100);
}

TEST_F(Library, RecordingsThePlayerCouldNotPlayAreNotListedOrImported) {
    // Only its name can make this recording unplayable.
    const auto wav = plucks_wav();
    ASSERT_TRUE(wav);
    // The control: the same bytes under a plain name are listed, so the two files below can only
    // fail by their names.
    ASSERT_TRUE(files::write(root_ / "music/fine.wav", *wav));
    ASSERT_TRUE(files::write(root_ / "music/say \"hi\".wav", *wav));
    ASSERT_TRUE(files::write(root_ / "music/two\nlines.wav", *wav));
    ::testing::internal::CaptureStderr();
    const auto listings = library(root_ / "music", root_ / "save", std::nullopt);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(listings), (std::vector<std::string>{"fine.wav"}));
    // The line break in the pattern shows that the reason ends the line. The path before it is not
    // matched, which leaves open how a quote or line break in it is printed.
    EXPECT_NE(errors.find(": the file path contains a quote\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find(": the file path contains a control character\n"), std::string::npos)
        << errors;

    const fs::path dropped = root_ / "downloads/q\"uote.wav";
    ASSERT_TRUE(files::write(dropped, *wav));
    const auto imported = import_file(dropped, root_ / "save");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().display(),
              dropped.string() + " is no playable song: the file path contains a quote");
    // The refusal must not leave a copy behind, or the next scan would meet it and skip it with a
    // line.
    EXPECT_FALSE(fs::exists(root_ / "save/songs/q\"uote.wav"));
}

TEST_F(Library, RecordingsAndSongsWithoutALeadPlayInLanesOnly) {
    const auto wav = plucks_wav();
    ASSERT_TRUE(wav);
    ASSERT_TRUE(files::write(root_ / "music/a.wav", *wav));
    put("music/b.track", one_note);
    put("music/c.track",
        "# Songs\n## main\ntempo 60\nlayer Bass\n\n# Layers\n## Bass\nsine 0 0 1\n");
    ::testing::internal::CaptureStderr();
    auto listings = library(root_ / "music", std::nullopt, std::nullopt);
    ::testing::internal::GetCapturedStderr();
    // An ASSERT, because the indexes below rely on these three entries in this order.
    ASSERT_EQ(names(listings), (std::vector<std::string>{"a.wav", "b.track", "c.track"}));
    EXPECT_FALSE(listings[0].song.piano);
    EXPECT_TRUE(listings[1].song.piano);
    EXPECT_FALSE(listings[2].song.piano);
    SongLibrary songs;
    songs.set(std::move(listings));
    // Asks for piano everywhere; songs whose piano flag is false stay in lanes.
    songs.set_all_modes(SongMode::Piano);
    EXPECT_EQ(songs.mode_of(0), SongMode::Lanes);
    EXPECT_EQ(songs.mode_of(1), SongMode::Piano);
    EXPECT_EQ(songs.mode_of(2), SongMode::Lanes);
    // The result tells whether the mode changed: false for the recording, which has only lanes,
    // and true for b.track, which goes from piano back to lanes.
    EXPECT_FALSE(songs.flip_mode(0));
    EXPECT_EQ(songs.mode_of(0), SongMode::Lanes);
    EXPECT_TRUE(songs.flip_mode(1));
    EXPECT_EQ(songs.mode_of(1), SongMode::Lanes);
    // A piano choice saved for the name (by an older version) is not taken up.
    SongModes chosen;
    chosen.choose("a.wav", "piano");
    songs.restore_modes(chosen);
    EXPECT_EQ(songs.mode_of(0), SongMode::Lanes);
}

TEST_F(Library, AFailedImportLeavesTheSongsFolderAsItWas) {
    // A song already imported under the name, and one new name.
    put("save/songs/kept.track", one_note);
    const std::string broken = "# Songs\n## main\ntempo x\n";
    struct Case {
        const char* name;
        bool had_copy;
    };
    // The two cases need different clean-up: kept.track must get its old contents back, while
    // fresh.track must vanish.
    for (const Case c : {Case{"kept.track", true}, Case{"fresh.track", false}}) {
        const fs::path dropped = put(fs::path("downloads") / c.name, broken);
        // Settings lie beside the broken song too, so the check below also covers an import that
        // copies them before the song fails.
        put((fs::path("downloads") / c.name).replace_extension(".chart.cfg"), "Chart:mode piano\n");
        ::testing::internal::CaptureStderr();
        const auto imported = import_file(dropped, root_ / "save");
        ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(imported) << c.name;
        const fs::path copy = root_ / "save/songs" / c.name;
        EXPECT_EQ(fs::exists(copy), c.had_copy) << c.name;
        if (c.had_copy) {
            // A failed read gives an empty string, which differs from one_note and so fails the
            // check as well.
            EXPECT_EQ(files::read_to_string(copy).value_or(""), one_note)
                << "the song it would have replaced is back";
        }
        // Neither name had settings before the import, so none may remain in either case.
        EXPECT_FALSE(fs::exists(fs::path(copy).replace_extension(".chart.cfg"))) << c.name;
    }
    // Nothing of the failed imports is skipped at the next start.
    ::testing::internal::CaptureStderr();
    const auto listings = library(root_ / "music", root_ / "save", std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(names(listings), (std::vector<std::string>{"kept.track"}));
}

TEST_F(Library, AFolderNamedLikeASongIsSaidToBeADirectory) {
    fs::create_directories(root_ / "music/folder.track");
    put("music/song.track", one_note);
    ::testing::internal::CaptureStderr();
    const auto listings = library(root_ / "music", std::nullopt, std::nullopt);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(listings), (std::vector<std::string>{"song.track"}));
    // Compares the whole output, so the folder gets exactly one line and song.track none.
    EXPECT_EQ(errors, "Skipping " + (root_ / "music/folder.track").string() +
                          ": it is a directory, not a song file\n");
    EXPECT_EQ(import_file(root_ / "music/folder.track", root_ / "save").error().display(),
              (root_ / "music/folder.track").string() + " is a directory, not a song file");
}

TEST_F(Library, ThePianoModeTagGivesWayToTheChartSettings) {
    // The same tagged text is used for two files, so the settings beside lanes.track are the only
    // difference between them.
    const std::string tagged = "# Meta\n## Tags\npiano-mode\n\n" + one_note;
    put("music/tagged.track", tagged);
    put("music/lanes.track", tagged);
    put("music/lanes.chart.cfg", "Chart:mode lanes\n");
    // Has no Tags section: the words stand in the description, in capitals, and piano is still
    // expected.
    put("music/described.track",
        "# Meta\n## Description\nA Piano-Mode piece for two hands.\n\n" + one_note);
    const auto listings = library(root_ / "music", std::nullopt, std::nullopt);
    ASSERT_EQ(names(listings),
              (std::vector<std::string>{"described.track", "lanes.track", "tagged.track"}));
    EXPECT_EQ(listings[0].song.mode(), SongMode::Piano);
    // The tag asks for piano and the settings for lanes; the settings win.
    EXPECT_EQ(listings[1].song.mode(), SongMode::Lanes);
    EXPECT_EQ(listings[2].song.mode(), SongMode::Piano);
}

}  // namespace
}  // namespace velorin::songs
