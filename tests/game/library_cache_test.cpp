// The library cache: a warm start lists unchanged files from the cache
// without reading them, a changed file is read again, a removed one leaves
// the list and the cache, what the playable-song check decided (a song or why
// a file is none) is kept, and a corrupt cache is rebuilt without a word. A
// song listed from the cache reads its notes when it is played.
#include "game/songs/library_cache.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// Reads the bytes unchanged, so cache files can be compared exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The short song under a title of five letters, so that titles can change
// without the file's size changing.
std::string titled(const std::string& title) {
    // Swaps the five letters of "Short" for the title. A title of another length would change the
    // file's size and defeat the tests that rely on it staying the same.
    const std::size_t at = short_song.find("Short");
    return short_song.substr(0, at) + title + short_song.substr(at + 5);
}

// Each call of start() stands for one launch of the game over the same music and save folders, so
// the first call in a test is cold and later ones find the cache it left.
class LibraryCacheTest : public GameTest {
  protected:
    std::vector<songs::Listing> start() {
        return songs::cached_library(root_ / "music", root_ / "save", std::nullopt, counting_);
    }
    // Each listing as "file title".
    static std::vector<std::string> rows(const std::vector<songs::Listing>& listings) {
        std::vector<std::string> out;
        // The title tells where a row came from: after a file is rewritten, the old title means
        // the cache and the new one means the file.
        for (const songs::Listing& l : listings)
            out.push_back(l.song.file_name + " " + l.song.chart.title);
        return out;
    }
    // Writes the file again with the modification time it had.
    void rewrite_keeping_time(const std::string& name, const std::string& text) {
        // The time has to be taken before the write, which would replace it, and put back
        // afterwards.
        const fs::path path = root_ / "music" / name;
        const auto time = fs::last_write_time(path);
        put("music" / fs::path(name), text);
        fs::last_write_time(path, time);
    }
    fs::path cache_file() const { return root_ / "save" / songs::library_cache_file; }

    // The cache header records the note gaps behind its counts, so the starts in a test must share
    // one counting or the cache would be thrown away.
    songs::NoteCounting counting_ = songs::NoteCounting::of(Config::builtin());
};

TEST_F(LibraryCacheTest, AWarmStartListsUnchangedFilesFromTheCacheAndReadsChangedOnes) {
    put("music/a.track", titled("Alpha"));
    put("music/b.track", titled("Bravo"));
    put("music/c.track", titled("Cello"));
    const std::vector<songs::Listing> cold = start();
    ASSERT_EQ(rows(cold),
              (std::vector<std::string>{"a.track Alpha", "b.track Bravo", "c.track Cello"}));
    EXPECT_TRUE(cold[0].song.charted) << "a song read now keeps its notes";
    ASSERT_TRUE(fs::exists(cache_file()));

    // Same size and time: the cache is believed, the file not read.
    rewrite_keeping_time("a.track", titled("Amber"));
    // The file now says Amber, yet Alpha is expected, which shows that it was not opened.
    const std::vector<songs::Listing> warm = start();
    EXPECT_EQ(rows(warm), rows(cold));
    // Notes are not kept in the cache, while the counts, length, tempo and mode checked below must
    // come through without them.
    EXPECT_FALSE(warm[0].song.charted);
    EXPECT_TRUE(warm[0].song.chart.notes.empty());
    EXPECT_EQ(warm[1].song.difficulty_notes, cold[1].song.difficulty_notes);
    EXPECT_EQ(warm[1].song.chart.length, cold[1].song.chart.length);
    EXPECT_EQ(warm[1].song.bpm_low, 60.0f);
    EXPECT_EQ(warm[1].song.mode(), cold[1].song.mode());
    EXPECT_EQ(warm[1].song.added, cold[1].song.added);

    // A changed file is read again; a removed one is gone from the list and the cache.
    put("music/b.track", titled("Bongo") + "\n");
    fs::remove(root_ / "music/c.track");
    const std::vector<songs::Listing> changed = start();
    // Bongo comes with an extra newline, so the file's size changes even if both writes get the
    // same time stamp. The unchanged a.track still shows its cached title.
    EXPECT_EQ(rows(changed), (std::vector<std::string>{"a.track Alpha", "b.track Bongo"}));
    EXPECT_EQ(text_of(cache_file()).find("c.track"), std::string::npos);
    EXPECT_NE(text_of(cache_file()).find("Bongo"), std::string::npos);
}

TEST_F(LibraryCacheTest, WhatTheCheckDecidedIsKeptAndSaidAgain) {
    put("music/a.track", titled("Alpha"));
    put("music/broken.track", "# Songs\n## main\nlength x\n");
    put("music/quiet.track", "# Meta\ntitle Quiet\n");  // no layers: skipped without a word
    ::testing::internal::CaptureStderr();
    const auto cold = start();
    const std::string said_cold = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    const auto warm = start();
    const std::string said_warm = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows(warm), rows(cold));
    EXPECT_EQ(rows(warm), (std::vector<std::string>{"a.track Alpha"}));
    EXPECT_NE(said_cold.find("Skipping " + (root_ / "music/broken.track").string()),
              std::string::npos)
        << said_cold;
    // Compares the whole output, so a line lost, added or reordered on the warm start fails as
    // well.
    EXPECT_EQ(said_warm, said_cold) << "the same skip lines, from the cache";
    EXPECT_NE(text_of(cache_file()).find("skip\t"), std::string::npos);
}

TEST_F(LibraryCacheTest, ACorruptCacheIsRebuiltWithoutAWord) {
    put("music/a.track", titled("Alpha"));
    put("music/b.track", titled("Bravo"));
    const auto cold = start();
    const std::string good = text_of(cache_file());
    // The texts range from a bad header to a good header with bad rows. The last keeps the real
    // header and follows it with one row of 300 empty fields, so the row itself has to be
    // rejected.
    const std::string corrupt[] = {
        "",
        "\xff\xfe garbage\n",
        "velorin-library 99\t-\n",        // another version
        "velorin-library 1\t9 9 9\n",     // other note gaps
        good.substr(0, good.size() / 2),  // torn
        good + "song\tx\t1\t2\n",         // a line short of fields
        good.substr(0, good.find("song\t")) + "song\t" + std::string(300, '\t') + "\n",
    };
    for (const std::string& text : corrupt) {
        put("save/library.cache", text);
        ::testing::internal::CaptureStderr();
        const auto again = start();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(rows(again), rows(cold));
        // Equal bytes also require that writing is repeatable: the same files must give the same
        // cache, with nothing in it that depends on when it was rebuilt.
        EXPECT_EQ(text_of(cache_file()), good) << "written anew";
    }
}

TEST_F(LibraryCacheTest, ASongListedFromTheCacheReadsItsNotesWhenPlayed) {
    put("music/a.track", titled("Alpha"));
    put("music/b.track", titled("Bravo"));
    (void)start();
    auto warm = start();
    ASSERT_FALSE(warm[0].song.charted);
    // Deleted after the warm list was made, so the listing is still there but its notes can no
    // longer be read.
    fs::remove(root_ / "music/b.track");  // gone since the list was made
    Game game(Config::builtin(), {}, {}, std::nullopt);
    game.set_listings(std::move(warm));
    // The count of 4 is available before launch, although the song holds no notes yet.
    EXPECT_EQ(game.library().songs()[0].notes_at(Difficulty::normal), 4u) << "counted when cached";
    game.launch_song(0);
    EXPECT_TRUE(game.library().songs()[0].charted);
    EXPECT_EQ(game.library().songs()[0].chart.notes.size(), 4u);
    EXPECT_TRUE(game.run().session());
    // Goes back to the song list before the second launch, so that the missing song is started
    // from there and not from within a run.
    game.open_songs();
    game.launch_song(1);
    EXPECT_FALSE(game.run().session()) << "a song whose file went is not played";
    const auto notices = game.take_notices();
    // Exactly one notice also means that the successful launch of Alpha reported nothing.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with("Could not play Bravo: ")) << notices[0];
}

TEST_F(LibraryCacheTest, AColdStartPublishesTheSongsReadSoFar) {
    // Counting from 100 keeps the numbers at three digits, s100 to s139, so sorting by name
    // matches the order of writing.
    for (int i = 0; i < 40; ++i)
        put("music/s" + std::to_string(100 + i) + ".track", titled("Etude"));
    songs::ReadProgress progress;
    std::vector<std::size_t> seen;
    std::atomic<bool> reading{true};
    std::thread watcher([&] {
        // What the watcher catches depends on timing, and it may catch nothing. The checks on seen
        // therefore hold for an empty list too, and demand just that sizes do not shrink or pass
        // 40.
        while (reading) {
            if (auto listed = progress.take()) seen.push_back(listed->size());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto all =
        songs::cached_library(root_ / "music", root_ / "save", std::nullopt, counting_, &progress);
    // The flag must drop before the join, or the watcher would loop forever. The join must come
    // before seen is read, because the watcher appends to it without a lock.
    reading = false;
    watcher.join();
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(progress.done, 40u);
    EXPECT_EQ(progress.total, 40u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the list only grows";
    for (std::size_t size : seen) EXPECT_LE(size, 40u);
}

TEST_F(LibraryCacheTest, AReadOffTheGameThreadFillsTheListWhenDoneAndCountsMeanwhile) {
    put("music/a.track", titled("Alpha"));
    put("music/b.track", titled("Bravo"));
    // Holds the reader back until the test has looked at the half-finished state, which a fast
    // read would otherwise skip past.
    std::atomic<bool> release{false};
    Game game(Config::builtin(), {}, {}, std::nullopt);
    // Set while the library is still empty, so the mode has to be applied to songs that arrive
    // later.
    game.set_all_modes(SongMode::Piano);
    std::atomic<songs::ReadProgress*> handed{nullptr};
    // The reader stores its progress pointer before it sets the total. Once the wait below sees a
    // total, the pointer is there for the test to publish through.
    game.read_library([&](songs::ReadProgress* progress) {
        handed = progress;
        progress->total = 2;
        progress->done = 1;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return songs::cached_library(root_ / "music", root_ / "save", std::nullopt, counting_,
                                     progress);
    });
    game.open_songs();
    // Gives up after 500 tries, so a reader that does not start shows up as a failed check and not
    // as a hang.
    for (int i = 0; i < 500 && game.library_reading()->second == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    game.update();
    EXPECT_EQ(game.library().size(), 0u);
    // The pair is files done, then files in total: 1 of 2, as the reader set them.
    EXPECT_EQ(game.library_reading(), (std::pair<std::size_t, std::size_t>{1, 2}));
    EXPECT_EQ(songs_view(game).reading, game.library_reading());
    // What was read so far shows at once.
    handed.load()->publish({{song("a.track", titled("Alpha")), songs::SongSource::Assets, {}}});
    // The published list reaches the library through an update, on the thread that runs the game.
    game.update();
    ASSERT_EQ(game.library().size(), 1u);
    EXPECT_EQ(game.menu().row_count(), 1u);
    release = true;
    // Updates have to go on while waiting, since the finished list is taken over on the game's
    // side and the reading state clears with it.
    for (int i = 0; i < 500 && game.library_reading(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game.update();
    }
    EXPECT_FALSE(game.library_reading());
    ASSERT_EQ(game.library().size(), 2u);
    EXPECT_EQ(game.menu().row_count(), 2u) << "the list shows its songs";
    EXPECT_EQ(game.library().mode_of(0), SongMode::Piano) << "the command line's mode holds";
}

}  // namespace
}  // namespace velorin::testing
