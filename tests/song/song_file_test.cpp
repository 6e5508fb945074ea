// Loading a song file by its format: track documents and MIDI files by their
// extension, every kind of file that is not a regular one refused at once.
#include "song/track/load/song_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "song/track/midi/convert.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;
using test::midi_file;
using test::TrackBytes;

// Gives each test its own folder, named after the test, below the build directory. Cleaning
// happens before a test and not after it, so the files of the last run stay on disk.
class SongFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(VELORIN_BINARY_DIR) / "song_file_test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers have to go first: mkfifo fails when the path already exists, so a second run
        // would stop at its first pipe.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Binary mode keeps the bytes as given. The stream closes at the end of its statement, so the
    // returned path is ready to load.
    fs::path put(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

std::string one_note_midi() {
    TrackBytes t;
    t.on(0, 0, 60).off(480, 0, 60).end();
    const auto bytes = midi_file({t});
    // Copies by range because MIDI data contains zero bytes, at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}

// The smallest document used here that loads: song "tune" refers to layer "l", and the loaded
// entry is expected to be "tune".
const std::string kTrack = "# Songs\n\n## tune\nlayer l\n\n# Layers\n\n## l\nsine 0 0 1\n";

TEST_F(SongFile, TheExtensionPicksTheFormat) {
    // Case is ignored and just the last extension counts, so "a.mid.track" is a track. A bare
    // "mid" has no extension and is not MIDI.
    const struct {
        const char* name;
        bool midi;
    } names[] = {{"a.mid", true},    {"a.MID", true},        {"a.midi", true}, {"a.Midi", true},
                 {"a.track", false}, {"a.mid.track", false}, {"mid", false},   {"a.txt", false}};
    for (const auto& n : names) EXPECT_EQ(is_midi_file(n.name), n.midi) << n.name;

    auto track = load_song_file(put("song.track", kTrack));
    ASSERT_TRUE(track) << track.error().display();
    EXPECT_EQ(track->entry, "tune");
    auto midi = load_song_file(put("song.MIDI", one_note_midi()));
    ASSERT_TRUE(midi) << midi.error().display();
    EXPECT_EQ(midi->entry, kMidiSongName);
    // A track document under a MIDI name is read as MIDI, and the other way round.
    auto swapped = load_song_file(put("song.mid", kTrack));
    ASSERT_FALSE(swapped);
    EXPECT_TRUE(swapped.error().display().starts_with("could not parse MIDI data"))
        << swapped.error().display();
    EXPECT_FALSE(load_song_file(put("other.track", one_note_midi())));
}

TEST_F(SongFile, OnlyRegularFilesAreRead) {
    // Neither pipe has a writer, so an ordinary blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.mid").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.track").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.mid");
    const fs::path big = dir_ / "big.mid";
    // One byte over the limit is the smallest size that must be refused. Growing an empty file
    // sets the size without writing the content.
    fs::resize_file(put("big.mid", ""), midi::kMaxFileBytes + 1);
    const struct {
        fs::path path;
        std::string error;
    } cases[] = {
        {dir_ / "pipe.mid", "not a regular file"},
        {dir_ / "pipe.track", "not a regular file"},
        {dir_ / "missing.track", "No such file or directory"},
        {dir_ / "folder.mid", "Is a directory"},
        {dir_ / "missing.mid", "No such file or directory"},
        {big, "the file is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        auto loaded = load_song_file(c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_EQ(loaded.error().display(), c.error) << c.path;
    }
}

}  // namespace
}  // namespace velorin
